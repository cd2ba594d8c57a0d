// Starting and stopping the window system, its screen and screenshots.
#include "platform/app.h"

#include <algorithm>
#include <cstdio>

#include "platform/font_internal.h"
#include "platform/paths.h"
#include "platform/png_file.h"
#include "platform/trace.h"
#include "platform/window_backend.h"
#include "platform/window_internal.h"

namespace pallux {

using namespace detail;

namespace {

constexpr int kMinSide = 120;
constexpr int kMaxSide = 4096;

// Accepts only decimal digits, at most five of them, so `v` stays below 100000 and cannot
// overflow; the range check then applies. For example "0480" gives 480, while "", "+480", "48O"
// and "100000" are refused without touching *value.
bool ParseSide(std::string_view text, int* value) {
  if (text.empty() || text.size() > 5) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < kMinSide || v > kMaxSide) return false;
  *value = v;
  return true;
}

// Sizes are scaled from a 240 x 320 reference screen, with floors for small screens. At 480 x 640
// this gives title 32, bar 40, font 22 and scales 2.0 x 2.0; at 120 x 120 the floors give 16, 20
// and 11.
Layout LayoutFor(int width, int height) {
  Layout l;
  l.titleHeight = std::max(16, height / 20);
  l.barHeight = std::max(20, height / 16);
  l.uiFontHeight = std::max(11, height * 11 / 320);
  l.scaleX = width / 240.0;
  l.scaleY = height / 320.0;
  return l;
}

}  // namespace

// Splits at the first 'x' or 'X', so "640x480" gives 640 and 480. A second separator lands in the
// height text, which ParseSide refuses. Results are stored only when both sides pass, and only
// through non-null pointers.
bool ParseScreenSize(std::string_view text, int* width, int* height) {
  size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  if (!ParseSide(text.substr(0, x), &w) || !ParseSide(text.substr(x + 1), &h)) return false;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

// Every check (size, font, script, screenshot folder, backend) runs before the shared state is
// touched, so a failure returns through `fail` with the reason and leaves the previous state as it
// was.
bool StartWindowSystem(const WindowSystemOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Sys() is non-null while the system runs, so a second start is refused.
  if (Sys()) return fail("the window system is already running");
  if (options.screenWidth < kMinSide || options.screenWidth > kMaxSide || options.screenHeight < kMinSide ||
      options.screenHeight > kMaxSide) {
    return fail("screen size out of range (120..4096 a side)");
  }
  std::string why;
  if (!LoadFontFiles(options.fontFile, &why)) return fail(why);
  std::vector<KeyStep> steps;
  if (!ParseKeyScript(options.keys, &steps, &why)) return fail(why);
  // A script with any `shot` step needs a folder, and this is checked before the folder or the
  // backend is created.
  bool shots = std::any_of(steps.begin(), steps.end(), [](const KeyStep& s) { return s.kind == KeyStep::Kind::Shot; });
  if (shots && options.screenshotDir.empty()) return fail("the key script takes screenshots but no screenshot folder is given");
  if (!options.screenshotDir.empty() && !MakeDirectories(options.screenshotDir)) {
    return fail("cannot create the screenshot folder " + options.screenshotDir);
  }
  std::unique_ptr<Backend> backend = options.headless ? CreateHeadlessBackend() : CreateSdlBackend();
  if (!backend) return fail("this build has no SDL2 backend; use the headless one");
  if (!backend->Open(options.screenWidth, options.screenHeight, options.title, &why)) return fail(why);

  // The containers are cleared under sys.mutex; the remaining fields are set without it, all
  // before SetSystemRunning(true) below.
  System& sys = SystemStorage();
  {
    std::lock_guard lock(sys.mutex);
    sys.windows.clear();
    sys.stack.clear();
    sys.queue.clear();
    sys.paintPending.clear();
    sys.registered.clear();
    sys.tasks.clear();
    sys.quitRequested = false;
    sys.exitCode = 0;
  }
  sys.options = options;
  sys.width = options.screenWidth;
  sys.height = options.screenHeight;
  sys.headless = backend->IsHeadless();
  sys.layout = LayoutFor(options.screenWidth, options.screenHeight);
  sys.backend = std::move(backend);
  sys.timers.clear();
  sys.boxes.clear();
  sys.busyCursor = false;
  sys.raiseRequested = false;
  sys.exitShotTaken = false;
  sys.exitAfterFired = false;
  sys.shotCounter = 0;
  // The composed screen starts black at the full logical size; CaptureScreen and ComposeScreen
  // read it.
  sys.screen = std::make_shared<Surface>();
  sys.screen->Resize(options.screenWidth, options.screenHeight, RGB(0, 0, 0));
  sys.uiThread = std::this_thread::get_id();
  sys.startTick = GetTickCount();
  LOGFONT lf;
  lf.lfHeight = sys.layout.uiFontHeight;
  sys.uiFont = CreateFontIndirect(lf);
  // Running is flagged before the key script is handed over, and the screen is marked dirty so the
  // first pass draws it.
  SetSystemRunning(true);
  StartKeyScript(std::move(steps));
  sys.screenDirty = true;
  Trace("[window] started %dx%d %s, font %s\n", options.screenWidth, options.screenHeight,
        sys.headless ? "headless" : "SDL", LoadedFontFile().c_str());
  return true;
}

// Does nothing off the UI thread or when not running. The exit screenshot is taken first, while
// the windows are still there to be drawn.
void StopWindowSystem() {
  System* sys = Sys();
  if (!sys || !OnUiThread()) return;
  WriteExitScreenshot();
  // Windows still open are destroyed newest first, so each gets WM_DESTROY.
  for (;;) {
    uint32_t id = 0;
    {
      // The lock is held only to read the newest id; destroying runs without it. Each pass must
      // remove that id from the stack, or the loop would not end.
      std::lock_guard lock(sys->mutex);
      if (sys->stack.empty()) break;
      id = sys->stack.back();
    }
    auto wnd = LookupId(id);
    if (wnd && wnd->kind == WndKind::Main) {
      DestroyWindow(ToHandle(id));
    } else {
      ForgetWindow(id);  // a dialog whose loop is gone
    }
  }
  // Once the windows are gone, the timers, script, font and backend are released, the system is
  // marked stopped, and the queue and window table are emptied under the lock.
  sys->timers.clear();
  sys->script.reset();
  sys->uiFont.reset();
  sys->backend.reset();
  SetSystemRunning(false);
  std::lock_guard lock(sys->mutex);
  sys->queue.clear();
  sys->windows.clear();
}

bool IsWindowSystemRunning() { return Sys() != nullptr; }

bool IsHeadless() {
  System* sys = Sys();
  return sys && sys->headless.load();
}

int ScreenWidth() {
  System* sys = Sys();
  return sys ? sys->width.load() : 0;
}

int ScreenHeight() {
  System* sys = Sys();
  return sys ? sys->height.load() : 0;
}

// Composes first so the copy is current. The screen surface holds BGR triples and each one is
// reversed here, e.g. bytes {10, 20, 30} become {30, 20, 10}. The `i + 2 <` test skips any
// incomplete trailing triple.
bool CaptureScreen(std::vector<uint8_t>* rgb, int* width, int* height) {
  System* sys = Sys();
  if (!sys || !OnUiThread() || !rgb || !width || !height) return false;
  ComposeScreen();
  std::lock_guard lock(sys->screen->mutex);
  const Surface& s = *sys->screen;
  rgb->resize(s.pixels.size());
  for (size_t i = 0; i + 2 < s.pixels.size(); i += 3) {
    (*rgb)[i] = s.pixels[i + 2];
    (*rgb)[i + 1] = s.pixels[i + 1];
    (*rgb)[i + 2] = s.pixels[i];
  }
  *width = s.width;
  *height = s.height;
  return true;
}

bool SaveScreenshot(const std::string& path) {
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  if (!CaptureScreen(&rgb, &width, &height)) return false;
  // The result is traced either way; only the bool reaches the caller.
  bool ok = WritePngRgb(path, rgb.data(), width, height);
  Trace("[window] screenshot %s %s\n", path.c_str(), ok ? "written" : "FAILED");
  return ok;
}

namespace detail {

void WriteExitScreenshot() {
  System* sys = Sys();
  if (!sys || sys->exitShotTaken || sys->options.screenshotFile.empty()) return;
  // Marked taken before writing, so the exit screenshot is tried at most once even if the write
  // fails; an empty file option means none is wanted.
  sys->exitShotTaken = true;
  if (!SaveScreenshot(sys->options.screenshotFile)) {
    std::fprintf(stderr, "pallux: cannot write screenshot %s\n", sys->options.screenshotFile.c_str());
  }
}

}  // namespace detail
}  // namespace pallux
