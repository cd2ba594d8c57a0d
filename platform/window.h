// The window layer: windows with a message procedure, a thread-safe posted
// message queue, timers run on the UI thread, modal dialogs built from tables
// in code, message boxes and the cursor.
//
// The screen is one logical handset screen (480 x 640 unless the user asks
// for another size). Every window is full screen: the newest visible window
// (a modal dialog above its owner) is the active one and the only one shown.
// From top to bottom the screen shows a title strip with the active window's
// title, the window's client area (its controls drawn above it) and, when the
// window has one, the soft-key menu bar (menubar.h).
//
// Threads: the UI thread is the thread that called StartWindowSystem (app.h).
// Operations marked "any thread" may be called anywhere. Those marked
// "marshalled" may be called by another thread too: the call then runs on
// the UI thread while the caller waits, at most uiCallTimeoutMs (app.h, 5 s),
// and fails (false, 0, nullptr) when the UI thread does not take it in time
// (it then never runs). The rest are for the UI thread only. Worker threads
// should reach windows through PostMessage; they may draw into a window
// through GetDC (draw.h).
//
// Handles: an HWND names a window or a control by a number that is never
// reused within a run; a stale handle is refused (false, 0 or nullptr),
// never dereferenced.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pallux {

struct HWND__;
using HWND = HWND__*;
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
struct POINT {
  int32_t x = 0;
  int32_t y = 0;
};

constexpr uint16_t LOWORD(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t HIWORD(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(uint16_t low, uint16_t high) { return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16); }

// ---- Messages --------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;       // window procedure returns -1 to refuse creation
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;  // not sent by this layer
constexpr UINT WM_SETFOCUS = 0x0007;  // not sent by this layer
constexpr UINT WM_KILLFOCUS = 0x0008;  // not sent by this layer
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;        // default handling destroys the window (dialogs: ends it with IDCANCEL)
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_GETDLGCODE = 0x0087;  // not sent by this layer: keys come as WM_KEYDOWN/UP
constexpr UINT WM_KEYDOWN = 0x0100;      // wParam virtual key
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;         // wParam UTF-16 code unit (8 backspace, 13 return, 27 escape)
constexpr UINT WM_INITDIALOG = 0x0110;   // lParam = the value given to DialogBox
constexpr UINT WM_COMMAND = 0x0111;      // wParam = MAKEWPARAM(id, notification), lParam = control or 0
constexpr UINT WM_TIMER = 0x0113;        // wParam = timer id
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;  // not sent by this layer
constexpr UINT WM_LBUTTONDOWN = 0x0201;  // lParam = x | y << 16, client coordinates
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_USER = 0x0400;
// RegisterWindowMessage hands out values from here up.
constexpr UINT WM_REGISTERED_FIRST = 0xC000;

// Notifications carried in HIWORD(wParam) of WM_COMMAND from controls.
constexpr uint16_t BN_CLICKED = 0;
constexpr uint16_t LBN_SELCHANGE = 1;
constexpr uint16_t LBN_DBLCLK = 2;        // Enter or a second click on a row
constexpr uint16_t CBN_SELCHANGE = 1;
constexpr uint16_t CBN_SELENDOK = 9;
constexpr uint16_t EN_CHANGE = 0x0300;
constexpr uint16_t DTN_DATETIMECHANGE = 0x0400;

// Virtual keys (wParam of WM_KEYDOWN / WM_KEYUP). Digits and letters are
// their upper-case ASCII codes ('0'..'9', 'A'..'Z').
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_F1 = 0x70;       // left soft key
constexpr UINT VK_F2 = 0x71;       // right soft key
constexpr UINT VK_ACTION = 0x86;   // the handset's select key; Enter is reported as VK_RETURN

// Dialog results and message box answers.
constexpr intptr_t IDOK = 1;
constexpr intptr_t IDCANCEL = 2;
constexpr int IDC_STATIC = -1;

// ---- Windows ---------------------------------------------------------------
// The message procedure of a main window. Messages it does not handle go to
// DefWindowProc. For key messages (WM_KEYDOWN, WM_KEYUP, WM_CHAR) a result
// of 0 lets the layer run its default key handling (focus, controls), any
// other result means the procedure consumed the key.
using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Creates a full-screen top-level window and sends it WM_CREATE. Returns
// nullptr when the window system is not started or the procedure returned -1
// to WM_CREATE (the window is then gone, without WM_DESTROY). The window is
// hidden until ShowWindow. `className` is what FindWindow matches.
HWND CreateMainWindow(const std::u16string& className, const std::u16string& title, WindowProc proc);
// Sends WM_DESTROY to the window, then frees it and its controls, timers
// and menu bar; its open dialogs end with IDCANCEL. A dialog handle ends that
// dialog with IDCANCEL. False for a stale handle. Marshalled.
bool DestroyWindow(HWND hwnd);
// Closes a window the default way: WM_CLOSE destroys a main window and ends
// a dialog with IDCANCEL; WM_PAINT does nothing (the window keeps what was
// drawn); key messages return 0 (default key handling follows).
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
// Shows or hides a window or a control. A hidden control is neither drawn
// nor focusable. False for a stale handle. Marshalled.
bool ShowWindow(HWND hwnd, int command);
bool IsWindow(HWND hwnd);  // any thread
bool IsWindowVisible(HWND hwnd);  // any thread
// Title, or a control's text (an edit then sends EN_CHANGE). Marshalled.
bool SetWindowText(HWND hwnd, const std::u16string& text);
std::u16string GetWindowText(HWND hwnd);  // any thread; "" for a stale handle
// Client rectangle, origin 0,0: the area between title strip and menu bar
// (a control: its own size). False for a stale handle. Any thread.
bool GetClientRect(HWND hwnd, RECT* rect);
// A control's rectangle in its dialog's client coordinates; for a window,
// its client area on the screen. Any thread.
bool GetWindowRect(HWND hwnd, RECT* rect);
// Moves and sizes a control within its dialog's client area (pixels).
// Marshalled.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height);
// Asks for a WM_PAINT: any thread. Repeated requests before the paint is
// handled make one WM_PAINT.
bool InvalidateRect(HWND hwnd);
// Handles a pending WM_PAINT of the window at once.
void UpdateWindow(HWND hwnd);

// The window whose class and title match (either may be empty to match
// any), nullptr when none. Any thread.
HWND FindWindow(const std::u16string& className, const std::u16string& title);
// Raises the program's screen window above the desktop's other windows and
// makes hwnd's window stack the shown one. Any thread.
bool SetForegroundWindow(HWND hwnd);
// The active window: the newest open dialog, else the newest main window.
HWND GetActiveWindow();

// Keyboard focus among the controls of a window; marshalled. SetFocus
// returns the previous focus of that window (nullptr for none or when
// `control` is not a focusable control); GetFocus that of the active window.
HWND SetFocus(HWND control);
HWND GetFocus();

// ---- Messages and the loop -------------------------------------------------
// Queues a message for the window's procedure; any thread. False when the
// handle is stale or the window system is not running. Messages to one
// window arrive in the order posted; a posted WM_PAINT joins a pending one.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure and returns its result; 0 for a stale handle.
// Marshalled (from another thread the procedure still runs on the UI thread).
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Ends the message loop with exitCode; any thread. Open modal loops end
// first: each dialog returns IDCANCEL after its WM_DESTROY, message boxes
// return IDCANCEL, and a DialogBox or MessageBox called later returns at once.
void PostQuitMessage(int exitCode);
// Runs the message loop until the quit message; returns its exit code.
// Also serves timers, input and the key script of app.h.
int RunMessageLoop();
// The same number for the same name within a run, from WM_REGISTERED_FIRST
// up; any thread.
UINT RegisterWindowMessage(const std::u16string& name);

// ---- Timers ----------------------------------------------------------------
// Called on the UI thread when the timer is due; return value ignored.
using TimerProc = std::function<void(HWND, UINT timerId)>;

// Starts or restarts timer `timerId` of the window, every `elapseMs`
// milliseconds (at least 1). Without a callback the window receives
// WM_TIMER with wParam = timerId. With hwnd == nullptr the callback is
// required and a fresh id is chosen. Returns the id, 0 on failure. A timer
// that falls behind fires once, not once per missed period.
UINT SetTimer(HWND hwnd, UINT timerId, uint32_t elapseMs, TimerProc callback = nullptr);
bool KillTimer(HWND hwnd, UINT timerId);

// ---- Dialogs from tables ---------------------------------------------------
enum class ControlKind {
  Static,      // a label
  Edit,        // one line of text
  ListBox,
  ComboBox,    // a drop-down list; Enter or a click opens it
  DatePicker,  // year-month-day
  TimePicker,  // hour:minute:second
  Button,      // sends BN_CLICKED
};

// Control styles.
constexpr uint32_t ES_PASSWORD = 0x0020;  // edit shows '*' for every character
constexpr uint32_t ES_NUMBER = 0x2000;    // edit takes digits only
constexpr uint32_t SS_CENTER = 0x0001;    // static: centred text
constexpr uint32_t SS_RIGHT = 0x0002;

// Rectangles of a dialog table are in dialog units of a 240 x 320 screen;
// the layer scales them to the logical screen (x by width / 240, y by
// height / 320), so one table serves every screen size.
struct DialogItem {
  int id = IDC_STATIC;
  ControlKind kind = ControlKind::Static;
  std::u16string text;  // label, initial text of an edit
  RECT rect;
  uint32_t style = 0;
  bool hidden = false;
};

struct DialogTemplate {
  int id = 0;
  std::u16string title;
  std::vector<DialogItem> items;  // the focus order is the table's order
};

// The procedure of a dialog: returns non-zero when it handled the message.
// WM_INITDIALOG: return non-zero to let the layer focus the first focusable
// control. Unhandled WM_CLOSE ends the dialog with IDCANCEL; unhandled keys
// get the default key handling (focus moves, controls).
using DialogProc = std::function<intptr_t(HWND, UINT, WPARAM, LPARAM)>;

// Builds the dialog, sends WM_INITDIALOG (lParam = initParam), shows it above
// its owner and runs a modal loop until EndDialog; then sends WM_DESTROY and
// frees it. Returns the EndDialog result, or -1 when the dialog could not be
// built (no window system, stale owner, two items with the same id > 0).
// Timers, posted messages and the key script keep running meanwhile.
intptr_t DialogBox(const DialogTemplate& dialogTemplate, HWND owner, DialogProc proc, LPARAM initParam = 0);
// Marks the dialog to end with `result` when its procedure returns. False
// for a handle that is not an open dialog. Marshalled.
bool EndDialog(HWND dialog, intptr_t result);

HWND GetDlgItem(HWND dialog, int id);  // nullptr when absent; marshalled
int GetDlgCtrlID(HWND control);        // 0 for a stale handle
bool SetDlgItemText(HWND dialog, int id, const std::u16string& text);
// Copies at most maxChars - 1 characters (the room of a buffer with its
// terminator); "" when the item is absent.
std::u16string GetDlgItemText(HWND dialog, int id, size_t maxChars = 4096);

// ---- Message boxes and the cursor ------------------------------------------
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ICONERROR = 0x0010;

// Shows a modal box until the user confirms it (Enter, left soft key, a
// click) or cancels it (Escape, right soft key; MB_OKCANCEL only). In the
// headless backend the text is printed on stdout as "[msgbox] TEXT" (UTF-8)
// and IDOK returns at once. Every box is also traced. Returns IDOK or
// IDCANCEL (also when the loop is ending). Any thread: a box asked for by
// another thread is shown by the UI thread while the caller goes on at once
// with IDOK.
intptr_t MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT flags = MB_OK);

enum class CursorKind { Arrow, Wait };
// Shows the wait cursor (an hourglass in the title strip, and the system's
// busy cursor in a real window) or the arrow again.
void SetCursor(CursorKind kind);
CursorKind GetCursor();

}  // namespace pallux
