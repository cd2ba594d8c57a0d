/*
 * Handles the main window's messages using the shared ShellState. Creation allocates the decoder
 * block and the menu bar, and creation fails if either fails. Each Type command sets the
 * connection kind, runs the connect dialog, and then runs state.runView when a host was given and
 * the dialog was not cancelled. Destruction frees the block and posts quit. Painting draws the
 * version line.
 */
#include "shell/main_window.h"

#include <new>

#include "media/video_decoder.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "shell/connect_dialog.h"
#include "shell/menu_bars.h"
#include "shell/shell_resources.h"

namespace pallux {
namespace {

void PaintVersionLine(HWND hwnd) {
  std::unique_ptr<Dc> dc = GetDC(hwnd);
  RECT client;
  if (!dc || !GetClientRect(hwnd, &client)) return;
  dc->FillRect(client, GetSysColor(COLOR_WINDOW));
  dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc->SetBkMode(TRANSPARENT);
  // The version line is string 1, held in a 30-character buffer.
  const std::u16string version = std::u16string(IDS_VERSION).substr(0, VERSION_BUFFER_CHARS - 1);
  dc->DrawText(version, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void RunConnectAndView(ShellState& state, HWND hwnd, ConnectKind kind) {
  state.values.kind = kind;
  RunConnectDialog(hwnd, state);
  // The view runs only with a non-empty host and no cancel, and only when state.runView is set.
  if (!state.values.host.empty() && !state.values.cancelled && state.runView) {
    Trace("[SmartPhone] open view %d for %s:%s\n", kind == ConnectKind::Live ? IDD_LIVE_VIEW : IDD_RPB_VIEW,
          WideToUtf8(state.values.host).c_str(), WideToUtf8(state.values.port).c_str());
    state.runView(hwnd, state);
  }
  // Repaints the version line over whatever the dialog or view left on screen.
  InvalidateRect(hwnd);
}

}  // namespace

LRESULT MainWindowProc(ShellState& state, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      Trace("[SmartPhone] >>WndProc WM_CREATE\n");
      // With nothrow, a failed allocation leaves the pointer null instead of throwing.
      state.decoderBlock.reset(new (std::nothrow) uint8_t[media::kDecoderBlockBytes]);
      if (!state.decoderBlock || !CreateShellMenuBar(hwnd, IDR_MAIN_MENUBAR)) {
        // The block is freed if the menu bar fails. Returning -1 from WM_CREATE makes the window
        // creation fail.
        state.decoderBlock.reset();
        return -1;
      }
      Trace("[SmartPhone] <<WndProc WM_CREATE\n");
      return 0;
    case WM_DESTROY:
      Trace("[SmartPhone] WndProc WM_DESTROY\n");
      state.decoderBlock.reset();
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      PaintVersionLine(hwnd);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDM_EXIT:
          DestroyWindow(hwnd);
          return 0;
        case IDM_LIVE:
          RunConnectAndView(state, hwnd, ConnectKind::Live);
          return 0;
        case IDM_RPB:
          RunConnectAndView(state, hwnd, ConnectKind::Playback);
          return 0;
        case IDM_RPB_WITH_TIME:
          RunConnectAndView(state, hwnd, ConnectKind::PlaybackByTime);
          return 0;
        default:
          break;
      }
      break;
    case WM_STARTUP_CONNECT: {
      // Default processing runs first; the Live command is only posted, so it runs after this
      // message returns.
      const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      if (state.commandLine.autoConnect) PostMessage(hwnd, WM_COMMAND, IDM_LIVE, STARTUP_CONNECT_LPARAM);
      return r;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND CreatePalluxMainWindow(ShellState& state) {
  // The title is string 3, held in a 20-character buffer.
  const std::u16string title = std::u16string(IDS_APP_TITLE).substr(0, TITLE_BUFFER_CHARS - 1);
  // The lambda holds state by reference, so state must outlive the window.
  return CreateMainWindow(WINDOW_CLASS, title, [&state](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return MainWindowProc(state, hwnd, msg, wParam, lParam);
  });
}

}  // namespace pallux
