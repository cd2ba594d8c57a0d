// Driving without a person: the key script and screen size parsers, start-up
// refusals, screenshots (PNG written and read back), the wait cursor.
#include <cstdlib>
#include <filesystem>

#include "platform/controls.h"
#include "platform/draw.h"
#include "platform/menubar.h"
#include "platform/png_file.h"
#include "platform/window_internal.h"
#include "tests/platform/window_test_util.h"

namespace pallux {
namespace {

namespace fs = std::filesystem;
using test::HeadlessWindowTest;

// Steps are comma separated and trimmed, and key names ignore case. A trailing comma adds no step,
// and a single letter or digit becomes its upper-case key code, so this script gives 16 steps.
TEST(KeyScriptTest, ParsesEveryKindOfStep) {
  std::vector<KeyStep> steps;
  std::string error;
  ASSERT_TRUE(ParseKeyScript(" F2 ,Down,enter,wait:500,shot,shot:connect-live_1,cmd:40010,down:F1,up:f1,"
                             "text:10.0.0.5,7,a,Esc,Back,Action,exit,",
                             &steps, &error))
      << error;
  ASSERT_EQ(steps.size(), 16u);
  using K = KeyStep::Kind;
  EXPECT_EQ(steps[0].kind, K::Press);
  EXPECT_EQ(steps[0].key, VK_F2);
  EXPECT_EQ(steps[1].key, VK_DOWN);
  EXPECT_EQ(steps[2].key, VK_RETURN);
  EXPECT_EQ(steps[3].kind, K::Wait);
  EXPECT_EQ(steps[3].value, 500u);
  EXPECT_EQ(steps[4].kind, K::Shot);
  // A bare shot keeps an empty name; the screenshot test below shows it is then saved under a
  // numbered name.
  EXPECT_EQ(steps[4].name, "");
  EXPECT_EQ(steps[5].name, "connect-live_1");
  EXPECT_EQ(steps[6].kind, K::Cmd);
  EXPECT_EQ(steps[6].value, 40010u);
  EXPECT_EQ(steps[7].kind, K::Down);
  EXPECT_EQ(steps[7].key, VK_F1);
  EXPECT_EQ(steps[8].kind, K::Up);
  EXPECT_EQ(steps[9].kind, K::Text);
  EXPECT_EQ(steps[9].text, u"10.0.0.5");
  EXPECT_EQ(steps[10].key, static_cast<UINT>('7'));
  EXPECT_EQ(steps[11].key, static_cast<UINT>('A'));
  EXPECT_EQ(steps[12].key, VK_ESCAPE);
  EXPECT_EQ(steps[13].key, VK_BACK);
  EXPECT_EQ(steps[14].key, VK_ACTION);
  EXPECT_EQ(steps[15].kind, K::Exit);
}

// Each script holds one bad step: an unknown key such as F3 or F13, a misspelt name, a non-number,
// a wait or command out of range, an empty argument, or a shot name that could leave the folder.
// The whole script must fail with a message and leave the output as it was.
TEST(KeyScriptTest, RefusesWholeScriptOnAnyBadStep) {
  const char* bad[] = {"F3",         "Enter,wait:abc", "wait:3600001", "cmd:65536", "cmd:-1",
                       "shot:../up", "shot:a/b",       "shot:",        "down:",     "text:",
                       "bogus:1",    "up:F13",         "wait:",        "Enterr"};
  for (const char* script : bad) {
    // Seeded with one step so that any write to the output on failure shows as a changed size.
    std::vector<KeyStep> steps{KeyStep{}};
    std::string error;
    EXPECT_FALSE(ParseKeyScript(script, &steps, &error)) << script;
    EXPECT_NE(error.find("not understood"), std::string::npos) << script;
    EXPECT_EQ(steps.size(), 1u) << "output touched for " << script;
  }
  std::vector<KeyStep> steps;
  // An empty script is valid, gives no steps and needs no error string.
  EXPECT_TRUE(ParseKeyScript("", &steps, nullptr));
  EXPECT_TRUE(steps.empty());
}

// The cases pin the bounds: 4096 and 120 are accepted, while 4097 and 119 are refused. The x may
// be either case, nothing may follow the height, and a number too large for an int fails instead
// of wrapping. On failure both outputs stay 0.
TEST(ScreenSizeTest, AcceptsOnlyWidthByHeightInRange) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  const Case cases[] = {
      {"480x640", true, 480, 640}, {"240X320", true, 240, 320}, {"4096x120", true, 4096, 120},
      {"119x640", false, 0, 0},    {"480x", false, 0, 0},       {"x640", false, 0, 0},
      {"480x640x2", false, 0, 0},  {"4097x200", false, 0, 0},   {"-480x640", false, 0, 0},
      {"", false, 0, 0},           {"480*640", false, 0, 0},    {"99999999999x5", false, 0, 0},
  };
  for (const auto& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(ParseScreenSize(c.text, &w, &h), c.ok) << c.text;
    EXPECT_EQ(w, c.w) << c.text;
    EXPECT_EQ(h, c.h) << c.text;
  }
}

class WindowAppTest : public HeadlessWindowTest {
 protected:
  // Returns a fresh empty folder under the test temp folder, removing whatever an earlier run left
  // there.
  fs::path Dir(const std::string& name) {
    fs::path dir = fs::path(testing::TempDir()) / ("pallux_window_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
  }
  // Copies a screenshot where a person can look at it, when asked to.
  void Keep(const fs::path& png) {
    // Nothing is copied unless PALLUX_KEEP_SHOTS names a folder; that folder is created if needed
    // and older copies are overwritten.
    if (const char* keep = std::getenv("PALLUX_KEEP_SHOTS")) {
      fs::create_directories(keep);
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
    }
  }
};

// Each case breaks one option. A refused start must name the reason in the error and leave the
// window system stopped.
TEST_F(WindowAppTest, StartRefusesUnusableOptionsAndStaysStopped) {
  struct Case {
    const char* what;
    WindowSystemOptions options;
    const char* reason;
  };
  WindowSystemOptions shotWithoutDir;
  shotWithoutDir.headless = true;
  shotWithoutDir.keys = "shot";
  WindowSystemOptions badScript = shotWithoutDir;
  // These are the same options with a key the script parser refuses, so the failure comes from the
  // script.
  badScript.keys = "F9";
  WindowSystemOptions badFont;
  badFont.headless = true;
  badFont.fontFile = "/nonexistent/LiberationSans-Regular.ttf";
  WindowSystemOptions tiny;
  tiny.headless = true;
  tiny.screenWidth = 10;
  const Case cases[] = {{"shot without folder", shotWithoutDir, "screenshot folder"},
                        {"bad script", badScript, "not understood"},
                        {"missing font", badFont, "font file"},
                        {"tiny screen", tiny, "screen size"}};
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(StartWindowSystem(c.options, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(IsWindowSystemRunning()) << c.what;
  }
}

// A main window painting the version line centred, as the main window does.
HWND VersionWindow() {
  // The procedure paints the whole client area in the window colour and draws the line without a
  // background box, so only the text pixels are dark.
  HWND hwnd = CreateMainWindow(u"PalluxTest", u"Welcome Pallux(P)", [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_PAINT) {
      auto dc = GetDC(h);
      RECT r;
      GetClientRect(h, &r);
      dc->FillRect(r, GetSysColor(COLOR_WINDOW));
      dc->SetBkMode(TRANSPARENT);
      dc->DrawText(u"Pallux V3.3 (support V8330)", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      return 0;
    }
    return DefWindowProc(h, msg, w, l);
  });
  ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

// Dark pixels of an RGB picture inside a band of rows.
int DarkPixels(const std::vector<uint8_t>& rgb, int width, int top, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are packed three bytes per pixel with no padding; the size_t cast keeps the index
      // from overflowing int.
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      if (p[0] < 100 && p[1] < 100 && p[2] < 100) ++n;
    }
  }
  return n;
}

TEST_F(WindowAppTest, ShotStepsAndExitScreenshotWritePngsOfTheScreen) {
  fs::path dir = Dir("shots");
  WindowSystemOptions options;
  options.headless = true;
  // The unnamed shot is saved as shot-001.png in screenshotDir and the named one as main.png, and
  // exit writes screenshotFile; exitAfterMs bounds the run if exit never arrives.
  options.keys = "shot,shot:main,exit";
  options.screenshotDir = (dir / "steps").string();  // created on start
  options.screenshotFile = (dir / "exit.png").string();
  options.exitAfterMs = 5000;
  StartWith(options);
  VersionWindow();
  // RunMessageLoop returns the exit code, 0 here, once the script ends the loop.
  EXPECT_EQ(RunMessageLoop(), 0);
  for (const char* name : {"steps/shot-001.png", "steps/main.png", "exit.png"}) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPngRgb((dir / name).string(), &rgb, &w, &h)) << name;
    // Without a chosen size the screen is 480 by 640.
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 640);
    // The version line sits in the middle of the screen and nowhere else
    // below the title strip.
    EXPECT_GT(DarkPixels(rgb, w, 300, 340), 200) << name;
    EXPECT_EQ(DarkPixels(rgb, w, 100, 280), 0) << name;
    EXPECT_EQ(DarkPixels(rgb, w, 360, 640), 0) << name;
  }
  Keep(dir / "steps/main.png");
}

TEST_F(WindowAppTest, ScreenshotFollowsTheChosenScreenSizeAndMatchesTheCapture) {
  fs::path dir = Dir("qvga");
  WindowSystemOptions options;
  options.headless = true;
  options.screenWidth = 240;
  options.screenHeight = 320;
  StartWith(options);
  VersionWindow();
  // The checks run inside the loop while the window system is live, and PostQuitMessage ends the
  // loop afterwards.
  RunInLoop([&] {
    std::vector<uint8_t> captured, read;
    int w = 0, h = 0, rw = 0, rh = 0;
    ASSERT_TRUE(CaptureScreen(&captured, &w, &h));
    ASSERT_TRUE(SaveScreenshot((dir / "qvga.png").string()));
    ASSERT_TRUE(ReadPngRgb((dir / "qvga.png").string(), &read, &rw, &rh));
    EXPECT_EQ(rw, 240);
    EXPECT_EQ(rh, 320);
    // The PNG holds exactly the captured RGB bytes, so saving loses nothing.
    EXPECT_EQ(read, captured);
    // Saving into a folder that does not exist fails rather than creating the folder.
    EXPECT_FALSE(SaveScreenshot((dir / "no/such/folder/x.png").string()));
    PostQuitMessage(0);
  });
  Keep(dir / "qvga.png");
}

TEST_F(WindowAppTest, WaitCursorShowsAnHourglassInTheTitleStrip) {
  Start();
  VersionWindow();
  // Counts pure white pixels in the square at the right end of the title strip, one strip height
  // wide, which is where the wait cursor is drawn.
  auto titleRightWhite = [] {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    CaptureScreen(&rgb, &w, &h);
    const int strip = detail::Sys()->layout.titleHeight;
    int white = 0;
    for (int y = 0; y < strip; ++y) {
      for (int x = w - strip; x < w; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
      }
    }
    return white;
  };
  EXPECT_EQ(GetCursor(), CursorKind::Arrow);
  EXPECT_EQ(titleRightWhite(), 0);
  SetCursor(CursorKind::Wait);
  EXPECT_EQ(GetCursor(), CursorKind::Wait);
  EXPECT_GT(titleRightWhite(), 20);
  SetCursor(CursorKind::Arrow);
  EXPECT_EQ(titleRightWhite(), 0);
}

TEST_F(WindowAppTest, WorkerThreadDrawingReachesTheScreen) {
  Start();
  HWND hwnd = VersionWindow();
  std::thread worker;
  RunInLoop([&] {
    // The worker draws with its own device context 50 times. It then posts WM_NULL to the window
    // and asks the loop to quit, both from the worker thread.
    worker = std::thread([hwnd] {
      for (int i = 0; i < 50; ++i) {
        auto dc = GetDC(hwnd);
        dc->FillRect({0, 0, 40, 40}, RGB(255, 0, 0));
      }
      PostMessage(hwnd, WM_NULL, 0, 0);
      PostQuitMessage(0);
    });
  });
  worker.join();
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(CaptureScreen(&rgb, &w, &h));
  // Client coordinates start below the title strip, so the filled square begins at row top, and
  // the pixel at 10, top + 10 lies inside it.
  const int top = detail::Sys()->layout.titleHeight;
  const uint8_t* p = &rgb[(static_cast<size_t>(top + 10) * w + 10) * 3];
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
}

// Screens for a person to look at: a dialog with every kind of control, an
// open menu with a submenu, an open combo list.
TEST_F(WindowAppTest, GalleryScreensAreWritten) {
  fs::path dir = Dir("gallery");
  WindowSystemOptions options;
  options.headless = true;
  options.screenshotDir = dir.string();
  // The script types into the edits and walks the focus with Down before the dialog shot. It opens
  // the menu with F2 before the menu shot, then uses Escape, Down and Enter steps before the combo
  // shot and exit.
  options.keys = "text:192.168.1.20,Down,text:5000,Down,Down,text:secret,Down,shot:gallery-dialog,"
                 "F2,Down,Right,shot:gallery-menu,Escape,Escape,Down,Down,Down,Down,Enter,shot:gallery-combo,exit";
  options.exitAfterMs = 5000;
  StartWith(options);
  HWND main = VersionWindow();
  RunInLoop([&] {
    DialogTemplate t;
    t.title = u"Live Connect";
    auto item = [](int id, ControlKind k, const char16_t* text, RECT r, uint32_t style = 0) {
      DialogItem i;
      i.id = id;
      i.kind = k;
      i.text = text;
      i.rect = r;
      i.style = style;
      return i;
    };
    t.items = {item(-1, ControlKind::Static, u"IP Addr", {5, 8, 70, 26}),
               item(1000, ControlKind::Edit, u"", {75, 8, 235, 26}),
               item(-1, ControlKind::Static, u"Port", {5, 32, 70, 50}),
               item(1001, ControlKind::Edit, u"", {75, 32, 235, 50}, ES_NUMBER),
               item(-1, ControlKind::Static, u"UsrName", {5, 56, 70, 74}),
               item(1002, ControlKind::Edit, u"admin", {75, 56, 235, 74}),
               item(-1, ControlKind::Static, u"Password", {5, 80, 70, 98}),
               item(1003, ControlKind::Edit, u"", {75, 80, 235, 98}, ES_PASSWORD),
               item(-1, ControlKind::Static, u"Date", {5, 104, 70, 122}),
               item(1015, ControlKind::DatePicker, u"", {75, 104, 235, 122}),
               item(-1, ControlKind::Static, u"Time", {5, 128, 70, 146}),
               item(1017, ControlKind::TimePicker, u"", {75, 128, 235, 146}),
               item(1009, ControlKind::ListBox, u"", {5, 154, 235, 220}),
               item(1005, ControlKind::ComboBox, u"", {120, 230, 235, 248}),
               item(1006, ControlKind::Static, u"Camera", {5, 230, 110, 248})};
    // Everything is set up on WM_INITDIALOG: the menu bar, the list and combo rows, and focus on
    // the IP edit so the first typed text lands there.
    DialogBox(t, main, [](HWND dlg, UINT msg, WPARAM, LPARAM) -> intptr_t {
      if (msg != WM_INITDIALOG) return 0;
      MenuBarTemplate bar;
      bar.leftId = 40007;
      bar.leftText = u"Cancel";
      bar.rightId = 40008;
      bar.rightText = u"Control";
      MenuItem connect{40010, u"Connect", false, false, {}};
      MenuItem clear{40349, u"Clear", true, false, {}};
      MenuItem image{0, u"Image", false, false, {{40339, u"HighQuality", false, false, {}}, {40041, u"Rotate", false, false, {}}}};
      bar.rightMenu = {connect, image, clear};
      CreateMenuBar(dlg, bar);
      for (auto host : {u"10.0.0.1", u"dvr.example.net", u"192.168.1.20"}) ListBox_AddString(GetDlgItem(dlg, 1009), host);
      ListBox_SetCurSel(GetDlgItem(dlg, 1009), 1);
      for (auto cam : {u"Cam 1", u"Cam 2", u"4 Channels"}) ComboBox_AddString(GetDlgItem(dlg, 1005), cam);
      ComboBox_SetCurSel(GetDlgItem(dlg, 1005), 0);
      SetFocus(GetDlgItem(dlg, 1000));
      return 0;
    });
  });
  // Only readability is checked; the pictures are for a person and are copied out by Keep.
  for (const char* name : {"gallery-dialog.png", "gallery-menu.png", "gallery-combo.png"}) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPngRgb((dir / name).string(), &rgb, &w, &h)) << name;
    Keep(dir / name);
  }
}

}  // namespace
}  // namespace pallux
