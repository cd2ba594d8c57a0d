// Helpers for tests of the window layer: a headless window system started
// per test, and a main window whose procedure a test supplies.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/app.h"
#include "platform/window.h"

namespace pallux::test {

class HeadlessWindowTest : public ::testing::Test {
 protected:
  // Starts with the given script; every run is bounded by exitAfterMs.
  void Start(const std::string& keys = "", int64_t exitAfterMs = 5000) {
    WindowSystemOptions options;
    options.headless = true;
    options.keys = keys;
    options.exitAfterMs = exitAfterMs;
    options.keyGapMs = 5;
    StartWith(options);
  }
  void StartWith(const WindowSystemOptions& options) {
    std::string error;
    ASSERT_TRUE(StartWindowSystem(options, &error)) << error;
  }
  void TearDown() override { StopWindowSystem(); }

  // A shown main window whose messages go to `proc` first; what it leaves
  // (returns 0 for) goes to DefWindowProc.
  HWND MainWindow(std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> proc = nullptr) {
    HWND hwnd = CreateMainWindow(u"PalluxTest", u"Test", [proc](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (proc) {
        LRESULT r = proc(h, m, w, l);
        if (r) return r;
      }
      return DefWindowProc(h, m, w, l);
    });
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
  }

  // Runs `body` once on the UI thread from inside the message loop, then
  // runs the loop until it ends; returns the loop's exit code. The body comes
  // as a posted message, so it runs before the first key script step.
  int RunInLoop(std::function<void()> body) {
    HWND runner = CreateMainWindow(u"PalluxTestRunner", u"", [body](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_USER + 999) {
        body();
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    });
    PostMessage(runner, WM_USER + 999, 0, 0);
    return RunMessageLoop();
  }
};

}  // namespace pallux::test
