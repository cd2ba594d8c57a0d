// The shell's string table and the identifiers of its windows, dialogs,
// controls, menu bars and commands. The handset loaded these from its
// resources; here they are constants.
#pragma once

#include <cstdint>

namespace pallux {

// ---- String table ----
inline constexpr char16_t IDS_VERSION[] = u"Pallux V3.3 (support V8330)";  // string 1
inline constexpr char16_t IDS_APP_TITLE_LOADING[] = u"Welcome Pallux";     // string 2, overwritten by 3
inline constexpr char16_t IDS_APP_TITLE[] = u"Welcome Pallux(P)";          // string 3
inline constexpr char16_t IDS_APP_TITLE_C[] = u"Welcome Pallux(C)";        // string 4, not used
inline constexpr char16_t WINDOW_CLASS[] = u"PalluxV3";

// Buffers the handset loaded the strings into (characters with terminator).
inline constexpr size_t VERSION_BUFFER_CHARS = 30;
inline constexpr size_t TITLE_BUFFER_CHARS = 20;

// Sent once after start-up: posts "Live" when the command line asked to
// connect at once.
inline constexpr uint32_t WM_STARTUP_CONNECT = 49157;
inline constexpr intptr_t STARTUP_CONNECT_LPARAM = 39936;

// ---- Main window, menu bar 103 ----
inline constexpr int IDR_MAIN_MENUBAR = 103;
inline constexpr uint32_t IDM_EXIT = 40001;
inline constexpr uint32_t IDM_TYPE = 40002;  // the right soft key's button
inline constexpr uint32_t IDM_LIVE = 40004;
inline constexpr uint32_t IDM_RPB = 40375;
inline constexpr uint32_t IDM_RPB_WITH_TIME = 40407;

// ---- Connect dialog 101 ----
inline constexpr int IDD_CONNECT = 101;
inline constexpr int IDC_HOST = 1000;
inline constexpr int IDC_PORT = 1001;
inline constexpr int IDC_USER = 1002;
inline constexpr int IDC_PASSWORD = 1003;
inline constexpr int IDC_PATH = 1004;
inline constexpr int IDC_DATE = 1015;
inline constexpr int IDC_TIME = 1017;
inline constexpr int IDC_LABEL_SNAPSHOT = 1018;
inline constexpr int IDC_LABEL_PATH = 1019;
inline constexpr int IDC_LABEL_TIME = 1020;
inline constexpr int IDC_LABEL_DATE = 1021;

// Live form, menu bar 104.
inline constexpr int IDR_LIVE_CONNECT_MENUBAR = 104;
inline constexpr uint32_t IDM_CONNECT_CANCEL = 40007;
inline constexpr uint32_t IDM_CONNECT_CONTROL = 40008;  // the right soft key's button
inline constexpr uint32_t IDM_CONNECT = 40010;
inline constexpr uint32_t IDM_CONNECT_CLEAR = 40349;
inline constexpr uint32_t IDM_CONNECT_LOAD = 40419;

// Playback forms, menu bar 109.
inline constexpr int IDR_RPB_CONNECT_MENUBAR = 109;
inline constexpr uint32_t IDM_RPB_EXIT = 40408;
inline constexpr uint32_t IDM_RPB_SELECT = 40370;  // the right soft key's button
inline constexpr uint32_t IDM_RPB_QX_DVR = 40371;
inline constexpr uint32_t IDM_RPB_QX_VIDEO_SERVER = 40406;
inline constexpr uint32_t IDM_RPB_CLEAR = 40409;

// ---- History list dialog 208, menu bar 110 ----
inline constexpr int IDD_HISTORY_LIST = 208;
inline constexpr int IDC_HISTORY_LIST = 1009;
inline constexpr int IDR_HISTORY_MENUBAR = 110;
inline constexpr uint32_t IDM_HISTORY_SELECT = 41001;
inline constexpr uint32_t IDM_HISTORY_CANCEL = 41002;

// ---- Views that follow the connect dialog ----
inline constexpr int IDD_LIVE_VIEW = 102;
inline constexpr int IDD_RPB_VIEW = 107;

// ---- Texts ----
inline constexpr char16_t TXT_LIVE_CONNECT[] = u"Live Connect";
inline constexpr char16_t TXT_RPB_CONNECT[] = u"Rpb Connect";
inline constexpr char16_t TXT_HISTORY_TITLE[] = u"Live View";
inline constexpr char16_t TXT_NO_HISTORY[] = u"No History File!!";
inline constexpr char16_t TXT_FALLBACK_RPB_PORT[] = u"5511";

}  // namespace pallux
