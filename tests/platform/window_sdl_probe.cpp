// Opens the real SDL window, shows a main window with its menu bar and the
// menu open, and ends through the key script, writing the exit screenshot.
// Usage: window_sdl_probe OUT.png
#include <cstdio>

#include "platform/app.h"
#include "platform/draw.h"
#include "platform/menubar.h"
#include "platform/window.h"

using namespace pallux;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_sdl_probe OUT.png\n");
    return 2;
  }
  WindowSystemOptions options;
  options.keys = "wait:100,F2,Down,wait:100,exit";
  options.screenshotFile = argv[1];
  options.exitAfterMs = 10000;
  std::string error;
  if (!StartWindowSystem(options, &error)) {
    std::fprintf(stderr, "window_sdl_probe: %s\n", error.c_str());
    return 3;
  }
  HWND hwnd = CreateMainWindow(u"PalluxV3", u"Welcome Pallux(P)", [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_PAINT) {
      auto dc = GetDC(h);
      RECT r;
      GetClientRect(h, &r);
      dc->FillRect(r, GetSysColor(COLOR_WINDOW));
      dc->SetBkMode(TRANSPARENT);
      dc->DrawText(u"Pallux V3.3 (support V8330)", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProc(h, msg, w, l);
  });
  MenuBarTemplate bar;
  bar.leftId = 40001;
  bar.leftText = u"Exit";
  bar.rightId = 40002;
  bar.rightText = u"Type";
  bar.rightMenu = {{40004, u"Live", false, false, {}}, {40375, u"Rpb", false, false, {}},
                   {40407, u"Rpb with time", false, false, {}}};
  if (!hwnd || !CreateMenuBar(hwnd, bar)) return 4;
  ShowWindow(hwnd, SW_SHOW);
  int code = RunMessageLoop();
  StopWindowSystem();
  return code;
}
