/*
 * Builds the soft-key bar templates for the shell's four bar ids and creates a bar on a window.
 * Any other id yields a template whose id CreateShellMenuBar treats as failure.
 */
#include "shell/menu_bars.h"

#include "platform/trace.h"
#include "shell/shell_resources.h"

namespace pallux {

MenuBarTemplate ShellMenuBar(int resourceId) {
  MenuBarTemplate bar;
  switch (resourceId) {
    case IDR_MAIN_MENUBAR:
      // The fields are, in order: bar id, left id, left text, right button id, right text, right
      // menu items.
      bar = {IDR_MAIN_MENUBAR, IDM_EXIT, u"Exit", IDM_TYPE, u"Type",
             {{IDM_LIVE, u"Live"}, {IDM_RPB, u"Rpb"}, {IDM_RPB_WITH_TIME, u"Rpb with time"}}};
      break;
    case IDR_LIVE_CONNECT_MENUBAR:
      bar = {IDR_LIVE_CONNECT_MENUBAR, IDM_CONNECT_CANCEL, u"Cancel", IDM_CONNECT_CONTROL, u"Control",
             {{IDM_CONNECT, u"Connect"}, {IDM_CONNECT_CLEAR, u"Clear"}, {IDM_CONNECT_LOAD, u"Load"}}};
      break;
    case IDR_RPB_CONNECT_MENUBAR:
      bar = {IDR_RPB_CONNECT_MENUBAR, IDM_RPB_EXIT, u"Exit", IDM_RPB_SELECT, u"Select",
             {{IDM_RPB_QX_DVR, u"QX DVR"}, {IDM_RPB_QX_VIDEO_SERVER, u"QX Video Server"}, {IDM_RPB_CLEAR, u"Clear"}}};
      break;
    case IDR_HISTORY_MENUBAR:
      // The history bar has no right menu items; its right soft key acts directly.
      bar = {IDR_HISTORY_MENUBAR, IDM_HISTORY_CANCEL, u"Cancel", IDM_HISTORY_SELECT, u"Select", {}};
      break;
    // Unknown ids keep the default-constructed template, which the caller checks for id 0.
    default:
      break;
  }
  return bar;
}

int CreateShellMenuBar(HWND hwnd, int resourceId) {
  const MenuBarTemplate bar = ShellMenuBar(resourceId);
  // An unknown id and a failed platform creation both give the same trace and a return of 0.
  if (bar.id == 0 || !CreateMenuBar(hwnd, bar)) {
    Trace("[SmartPhone] menu bar %d not created\n", resourceId);
    return 0;
  }
  return 1;
}

}  // namespace pallux
