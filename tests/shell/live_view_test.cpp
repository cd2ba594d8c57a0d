// The live view driven as a person would, headless, against pallux-sim's DVR
// run in-process on free ports: opening and its failure messages, the camera
// list and view codes, next/previous, the focus cell and zoom, the caption
// colour, the status screen, the menu rules and the disconnect notice.
#include "shell/live_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/controls.h"
#include "platform/draw.h"
#include "platform/menubar.h"
#include "platform/text.h"
#include "platform/time.h"
#include "session/channel_draw.h"
#include "session/channel_view.h"
#include "session/my_image.h"
#include "shell/live_view_resources.h"
#include "sim/dvr/dvr_server.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/headless_window_env.h"

namespace pallux {
namespace {

constexpr uint32_t kStepMs = 40;
constexpr uint32_t kStepTimeoutMs = 15000;

// A step runs on the UI thread from a timer while the view's modal loop
// runs; it returns true when done (false: try again at the next tick).
using Step = std::function<bool(LiveView&)>;

class LiveViewTest : public test::DataDirTest {
 protected:
  // The simulator's threads write the log: they end before the log goes.
  void TearDown() override {
    if (server_) server_->Stop();
    server_.reset();
    test::DataDirTest::TearDown();
  }

  void StartSim(sim::DvrConfig config) {
    config.log = [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(logMutex_);
      simLog_.push_back(line);
    };
    std::string error;
    server_ = sim::DvrServer::Create(std::move(config), 0, 0, 0, &error);
    ASSERT_TRUE(server_) << error;
    state_.values.host = u"127.0.0.1";
    state_.values.port = Utf8ToWide(std::to_string(server_->Ports().main));
    state_.values.user = u"admin";
    state_.values.password = u"1234";
    state_.values.path = u"site";
  }

  // Opens the view, runs the steps one after another, then presses Stop.
  // Returns the messages boxes shown (headless prints them on stdout).
  std::string Run(std::vector<Step> steps, LiveViewHooks hooks = {}) {
    HWND main = CreateMainWindow(u"LiveViewTest", u"test", [](HWND h, UINT m, WPARAM w, LPARAM l) {
      return DefWindowProc(h, m, w, l);
    });
    EXPECT_NE(main, nullptr);
    ShowWindow(main, SW_SHOW);
    LiveView view(state_, std::move(hooks));
    size_t next = 0;
    const uint32_t start = GetTickCount();
    uint32_t stepStart = start;
    bool stopped = false;
    const UINT timer = SetTimer(nullptr, 0, kStepMs, [&](HWND, UINT) {
      HWND dlg = view.Window();
      if (stopped || !dlg) return;
      if (next < steps.size() && TicksSince(stepStart) < kStepTimeoutMs) {
        if (steps[next](view)) {
          ++next;
          stepStart = GetTickCount();
        }
        return;
      }
      EXPECT_EQ(next, steps.size()) << "step " << next << " did not finish";
      stopped = true;
      PostMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(IDM_LIVE_STOP), 0), 0);
    });
    testing::internal::CaptureStdout();
    view.Run(main);
    const std::string out = testing::internal::GetCapturedStdout();
    // Failures inside the steps were printed while stdout was captured.
    if (HasFailure()) std::fputs(out.c_str(), stdout);
    KillTimer(nullptr, timer);
    DestroyWindow(main);
    stepsDone_ = next;
    return out;
  }

  bool SimServed(const std::string& text) {
    std::lock_guard<std::mutex> lock(logMutex_);
    for (const std::string& line : simLog_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  void ClearSimLog() {
    std::lock_guard<std::mutex> lock(logMutex_);
    simLog_.clear();
  }

  ShellState state_;
  std::unique_ptr<sim::DvrServer> server_;
  std::mutex logMutex_;
  std::vector<std::string> simLog_;
  size_t stepsDone_ = 0;
};

void Command(LiveView& v, uint32_t id) { SendMessage(v.Window(), WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(id), 0), 0); }
void Key(LiveView& v, UINT key) {
  SendMessage(v.Window(), WM_KEYDOWN, key, 0);
  SendMessage(v.Window(), WM_KEYUP, key, 0);
}
HMENU Control(LiveView& v) { return GetSoftKeyMenu(v.Window(), IDM_LIVE_CONTROL); }

// The focus cell, shared with the session's client thread.
int32_t GridIndex(LiveView& v) {
  std::lock_guard lock(v.Session()->gridMutex);
  return v.Session()->grid.gridIndex;
}

void SetGridIndex(LiveView& v, int32_t index) {
  std::lock_guard lock(v.Session()->gridMutex);
  v.Session()->grid.gridIndex = index;
}

bool PictureArrived(LiveView& v) { return v.Session()->byteCount.load() > 0 && v.Session()->firstShown != 0; }

// Where the view draws the picture: above the camera list, as the drawing
// code places it.
RECT PictureRect(LiveView& v) {
  RECT client, list;
  GetClientRect(v.Window(), &client);
  GetWindowRect(GetDlgItem(v.Window(), IDC_CAMERA_LIST), &list);
  return PictureDestRect({0, 0, client.right, list.top}, v.Session()->Width(), v.Session()->Height(),
                         v.Channel()->UiZoomInOutFlag);
}

// Counts pixels of exactly this colour in the client rectangle.
int CountColour(LiveView& v, const RECT& r, COLORREF colour) {
  auto dc = GetDC(v.Window());
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (dc->GetPixel(x, y) == colour) ++n;
  return n;
}

// Strongly red or strongly blue pixels (the caption) in the rectangle.
int CountHue(LiveView& v, const RECT& r, bool red) {
  auto dc = GetDC(v.Window());
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = dc->GetPixel(x, y);
      const int R = GetRValue(c), G = GetGValue(c), B = GetBValue(c);
      if (red ? (R > 200 && G < 60 && B < 60) : (B > 200 && R < 60 && G < 60)) ++n;
    }
  return n;
}

// A recorder of four cameras that offers the 4 view, which the live view
// opens on.
sim::DvrConfig FourCameraGrid() {
  sim::DvrConfig config;
  config.version = 8330;
  config.cameraCount = 4;
  config.multiDisplay = 0x1;
  return config;
}

struct ListCase {
  uint32_t version;
  int cameras;
  int32_t multiDisplay;
  std::vector<std::u16string> views;
  const char* firstView;  // what the recorder shows after opening
};

class LiveViewListTest : public LiveViewTest, public ::testing::WithParamInterface<ListCase> {};

// The list holds the cameras then the multi-views; the view opens on the
// highest multi-view (the 16 view when 17 to 32 is offered).
TEST_P(LiveViewListTest, ListEntriesAndFirstView) {
  const ListCase& c = GetParam();
  sim::DvrConfig config;
  config.version = c.version;
  config.cameraCount = c.cameras;
  config.multiDisplay = c.multiDisplay;
  StartSim(config);
  std::vector<std::u16string> entries;
  const std::string out = Run({[&](LiveView& v) {
    if (!PictureArrived(v) || !SimServed(c.firstView)) return false;
    for (int i = 0; i < v.Channel()->EntryCount(); ++i) entries.push_back(v.Channel()->EntryText(i));
    EXPECT_EQ(v.Channel()->chancount(), c.cameras);
    return true;
  }});
  EXPECT_EQ(stepsDone_, 1u) << out;
  ASSERT_EQ(entries.size(), c.cameras + c.views.size());
  for (size_t i = 0; i < c.views.size(); ++i) EXPECT_EQ(entries[c.cameras + i], c.views[i]);
  EXPECT_EQ(out.find("[msgbox]"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Versions, LiveViewListTest,
    ::testing::Values(ListCase{8200, 4, 0x1, {u"4 Channels"}, "view of 4"},
                      ListCase{8200, 9, 0x3, {u"4 Channels", u"9 Channels"}, "view of 9"},
                      ListCase{8330, 32, 0xF, {u"4 Channels", u"9 Channels", u"1~16 Channels", u"17~32 Channels"},
                               "view of 16"},
                      ListCase{8330, 9, 0x2, {u"9 Channels"}, "view of 9"}));

TEST_F(LiveViewTest, NextAndPreviousWrapAround) {
  StartSim(FourCameraGrid());
  std::vector<int32_t> selections;
  Run({[&](LiveView& v) { return PictureArrived(v); },
       [&](LiveView& v) {
         // Opened on the last entry: next wraps to camera 1.
         selections.push_back(v.Channel()->Selection());
         ClearSimLog();
         Command(v, IDM_NEXT_CAM);
         selections.push_back(v.Channel()->Selection());
         EXPECT_EQ(v.Session()->CurrentCamera.load(), 0);
         EXPECT_EQ(v.Channel()->caption(), v.Channel()->EntryText(0));
         // Camera 1 has a dome and the recorder one module with two outputs.
         const HMENU menu = Control(v);
         EXPECT_FALSE(IsMenuItemGrayed(menu, IDM_SPEED_STEP1, MF_BYCOMMAND));
         EXPECT_FALSE(IsMenuItemGrayed(menu, IDM_PTZ_UP, MF_BYCOMMAND));
         EXPECT_FALSE(IsMenuItemGrayed(menu, IDM_RECORD_START, MF_BYCOMMAND));
         EXPECT_FALSE(IsMenuItemGrayed(menu, kOutputStart[0] + 1, MF_BYCOMMAND));
         EXPECT_TRUE(IsMenuItemGrayed(menu, kOutputStart[0] + 2, MF_BYCOMMAND));
         EXPECT_TRUE(IsMenuItemGrayed(menu, kOutputStart[1], MF_BYCOMMAND));
         Command(v, IDM_PREV_CAM);
         selections.push_back(v.Channel()->Selection());
         EXPECT_EQ(v.Session()->CurrentCamera.load(), 32);  // the 4 view's code
         EXPECT_TRUE(IsMenuItemGrayed(menu, IDM_SPEED_STEP1, MF_BYCOMMAND));
         EXPECT_TRUE(IsMenuItemGrayed(menu, IDM_RECORD_START, MF_BYCOMMAND));
         EXPECT_FALSE(IsMenuItemGrayed(menu, IDM_RECORD_START_ALL, MF_BYCOMMAND));
         Key(v, '9');  // digit 9: next
         selections.push_back(v.Channel()->Selection());
         Key(v, '7');  // digit 7: previous
         selections.push_back(v.Channel()->Selection());
         // An entry picked in the list box itself is shown.
         HWND combo = GetDlgItem(v.Window(), IDC_CAMERA_LIST);
         ComboBox_SetCurSel(combo, 2);
         SendMessage(v.Window(), WM_COMMAND, MAKEWPARAM(IDC_CAMERA_LIST, CBN_SELENDOK), 0);
         EXPECT_EQ(v.Session()->CurrentCamera.load(), 2);
         EXPECT_EQ(v.Channel()->caption(), v.Channel()->EntryText(2));
         return true;
       }});
  EXPECT_EQ(selections, (std::vector<int32_t>{4, 0, 4, 0, 4}));
  EXPECT_TRUE(SimServed("camera 1"));
  EXPECT_TRUE(SimServed("view of 4"));
}

// Cursor keys move the focus frame on the picture; select zooms in and out.
TEST_F(LiveViewTest, FocusMovesAndZoomsInAndOut) {
  StartSim(FourCameraGrid());
  int32_t before = -2, afterRight = -2, afterDown = -2;
  Run({[&](LiveView& v) { return PictureArrived(v) && v.Channel()->ViewKind() == 0 && v.Session()->liveMask.load() == 0xF; },
       [&](LiveView& v) {
         g_keyToggle = 0;
         SetGridIndex(v, 0);
         before = GridIndex(v);
         Key(v, VK_RIGHT);  // the first call of a pair only flips the toggle
         Key(v, VK_RIGHT);
         afterRight = GridIndex(v);
         Key(v, VK_DOWN);
         Key(v, VK_DOWN);
         afterDown = GridIndex(v);
         return true;
       },
       // The red frame lies in the focused cell once a picture is painted
       // after the keys (a repaint without a new picture changes nothing).
       [&](LiveView& v) {
         if (!PictureArrived(v)) return false;
         InvalidateRect(v.Window());
         UpdateWindow(v.Window());
         const RECT dest = PictureRect(v);
         const int midX = (dest.left + dest.right) / 2, midY = (dest.top + dest.bottom) / 2;
         // Cell 3 of the 4 view is the bottom right quarter.
         const int redBottomRight = CountColour(v, {midX + 4, midY, dest.right, midY + 6}, FOCUS_FRAME_COLOR);
         const int redTopLeft = CountColour(v, {dest.left + 4, dest.top, midX - 4, dest.top + 6}, FOCUS_FRAME_COLOR);
         if (redBottomRight == 0) return false;
         EXPECT_EQ(redTopLeft, 0);
         return true;
       },
       // Select: the first release only arms the zoom, the second zooms in.
       [&](LiveView& v) {
         Key(v, VK_RETURN);
         EXPECT_EQ(v.Channel()->savedListIndex(), -1);
         Key(v, VK_RETURN);
         EXPECT_EQ(v.Channel()->savedListIndex(), 4);
         EXPECT_EQ(v.Channel()->Selection(), 3);
         EXPECT_EQ(v.Session()->CurrentCamera.load(), 3);
         Key(v, VK_RETURN);
         EXPECT_EQ(v.Channel()->savedListIndex(), -1);
         EXPECT_EQ(v.Channel()->Selection(), 4);
         EXPECT_EQ(v.Session()->CurrentCamera.load(), 32);
         return true;
       }});
  EXPECT_EQ(stepsDone_, 4u);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(afterRight, 2);
  EXPECT_EQ(afterDown, 6);  // column order 0, 2, 1, 3: from cell 1 down is cell 3
  EXPECT_TRUE(SimServed("camera 4"));
}

// A turned picture places the cells by the rotation order: cell 0 of the
// 4 view is drawn at the top right.
TEST_F(LiveViewTest, FocusFrameFollowsTheTurnedPicture) {
  StartSim(FourCameraGrid());
  int topRight = -1, topLeft = -1;
  Run({[&](LiveView& v) { return PictureArrived(v) && v.Channel()->ViewKind() == 0; },
       [&](LiveView& v) {
         Command(v, IDM_ROTATE);
         return true;
       },
       [&](LiveView& v) {
         if (v.Session()->Height() <= v.Session()->Width() || !PictureArrived(v)) return false;
         SetGridIndex(v, 0);
         InvalidateRect(v.Window());
         UpdateWindow(v.Window());
         const RECT dest = PictureRect(v);
         const int midX = (dest.left + dest.right) / 2;
         topRight = CountColour(v, {midX + 6, dest.top, dest.right - 6, dest.top + 4}, FOCUS_FRAME_COLOR);
         topLeft = CountColour(v, {dest.left + 6, dest.top, midX - 6, dest.top + 4}, FOCUS_FRAME_COLOR);
         // Until a picture is painted after the change, the last one stays.
         return topRight > 20;
       }});
  EXPECT_EQ(stepsDone_, 3u);
  EXPECT_GT(topRight, 20);
  EXPECT_EQ(topLeft, 0);
}

TEST_F(LiveViewTest, CaptionTurnsRedWhileRecording) {
  sim::DvrConfig config;
  config.version = 8330;
  config.cameraCount = 4;
  config.multiDisplay = 0;
  StartSim(config);
  int blue = 0, red = 0;
  auto captionArea = [](LiveView& v) {
    RECT client;
    GetClientRect(v.Window(), &client);
    return RECT{0, 0, client.right, client.bottom / 3};
  };
  Run({[&](LiveView& v) { return PictureArrived(v) && v.Session()->recordingNow.load() == 0; },
       [&](LiveView& v) {
         InvalidateRect(v.Window());
         UpdateWindow(v.Window());
         blue = CountHue(v, captionArea(v), false);
         EXPECT_EQ(CountHue(v, captionArea(v), true), 0);
         EXPECT_FALSE(IsMenuItemGrayed(Control(v), IDM_RECORD_START, MF_BYCOMMAND));
         Command(v, IDM_RECORD_START);
         return true;
       },
       [&](LiveView& v) {
         if (v.Session()->recordingNow.load() == 0 || !PictureArrived(v)) return false;
         InvalidateRect(v.Window());
         UpdateWindow(v.Window());
         red = CountHue(v, captionArea(v), true);
         return red > 0;
       }});
  EXPECT_GT(blue, 20);
  EXPECT_GT(red, 20);
}

TEST_F(LiveViewTest, StatusScreenTogglesWithItsMenuText) {
  sim::DvrConfig config;
  config.cameraCount = 4;
  StartSim(config);
  Run({[&](LiveView& v) { return PictureArrived(v); },
       [&](LiveView& v) {
         Command(v, IDM_SERVER_INFO);
         EXPECT_EQ(GetMenuItemText(Control(v), IDM_SERVER_INFO, MF_BYCOMMAND), u"ImageView");
         EXPECT_EQ(FindMenuItemPosition(Control(v), IDM_SERVER_INFO), SERVER_INFO_POSITION);
         return true;
       },
       [&](LiveView& v) {
         UpdateWindow(v.Window());
         if (v.Session()->infoView.load() != INFO_VIEW_SHOWN) return false;
         // No picture: the window is the status screen's background with text rows.
         RECT client;
         GetClientRect(v.Window(), &client);
         const int rowHeight = client.bottom / STATUS_SCREEN_ROWS;
         const int dark = CountColour(v, {0, rowHeight, client.right / 2, 2 * rowHeight}, RGB(0, 0, 0));
         EXPECT_GT(dark, 0);
         Command(v, IDM_SERVER_INFO);
         EXPECT_EQ(GetMenuItemText(Control(v), IDM_SERVER_INFO, MF_BYCOMMAND), u"ServerInfo");
         EXPECT_EQ(v.Session()->infoView.load(), INFO_VIEW_OFF);
         return true;
       }});
  EXPECT_EQ(stepsDone_, 3u);
}

TEST_F(LiveViewTest, CameraListDialogTakesTheShorterWay) {
  sim::DvrConfig config;
  config.version = 8330;
  config.cameraCount = 9;
  config.multiDisplay = 0x1;  // 10 entries
  StartSim(config);
  Run({[&](LiveView& v) { return PictureArrived(v); },
       [&](LiveView& v) {
         Command(v, IDM_NEXT_CAM);  // from the 4 view (9) to camera 1 (0)
         Command(v, IDM_NEXT_CAM);  // camera 2 (1)
         EXPECT_EQ(v.Channel()->Selection(), 1);
         PostMessage(v.Window(), WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(IDM_LIST_ALL), 0), 0);
         return true;
       },
       [&](LiveView&) {
         HWND list = GetDlgItem(GetActiveWindow(), IDC_CAMERA_LIST_BOX);
         if (!list) return false;
         EXPECT_EQ(ListBox_GetCount(list), 10);
         EXPECT_EQ(ListBox_GetCurSel(list), 1);
         ListBox_SetCurSel(list, 8);
         ClearSimLog();
         PostMessage(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(IDM_CAMERA_LIST_SELECT), 0), 0);
         return true;
       },
       [&](LiveView& v) {
         if (GetActiveWindow() != v.Window()) return false;
         EXPECT_EQ(v.Channel()->Selection(), 8);
         EXPECT_EQ(v.Session()->CurrentCamera.load(), 8);
         return true;
       }});
  EXPECT_EQ(stepsDone_, 4u);
  // Three steps backwards: one selection, of camera 9, reached the recorder.
  EXPECT_TRUE(SimServed("camera 9"));
}

// The saved picture's path stays readable over the next pictures.
TEST_F(LiveViewTest, SnapshotPathStaysOverThePictures) {
  sim::DvrConfig config;
  config.cameraCount = 1;
  config.audioCameras = {};
  config.multiDisplay = 0;
  StartSim(config);
  int before = -1, after = -1;
  uint32_t saved = 0;
  auto pathBand = [](LiveView& v) {
    RECT client;
    GetClientRect(v.Window(), &client);
    return RECT{0, client.bottom / 2 - 12, client.right, client.bottom / 2 + 12};
  };
  Run({[&](LiveView& v) { return PictureArrived(v); },
       [&](LiveView& v) {
         InvalidateRect(v.Window());
         UpdateWindow(v.Window());
         before = CountColour(v, pathBand(v), RGB(0, 0, 0));
         Command(v, IDM_SNAPSHOT);
         return true;
       },
       [&](LiveView& v) {
         if (v.Session()->SnapshotPath().empty() || v.Session()->SnapshotDone.load() != 0) return false;
         if (saved == 0) saved = GetTickCount();
         // Several pictures later, well within the two seconds.
         if (TicksSince(saved) < 500) return false;
         InvalidateRect(v.Window());
         UpdateWindow(v.Window());
         after = CountColour(v, pathBand(v), RGB(0, 0, 0));
         return true;
       }});
  EXPECT_EQ(stepsDone_, 3u);
  EXPECT_LT(before, 10);
  EXPECT_GT(after, 50);
}

TEST_F(LiveViewTest, DisconnectIsShownOnce) {
  sim::DvrConfig config;
  StartSim(config);
  int lostInk = 0, heldZoomIn = -1, heldAfter = -1;
  const std::string out = Run({[&](LiveView& v) {
    if (!PictureArrived(v)) return false;
    // "Video Lost" replaces the picture at once.
    SendMessage(v.Window(), WM_LIVE_VIDEO_LOST, 0, 0);
    RECT client;
    GetClientRect(v.Window(), &client);
    lostInk = CountColour(v, {0, client.bottom / 2 - 12, client.right, client.bottom / 2 + 12}, RGB(0, 0, 0));
    EXPECT_EQ(CountColour(v, {0, 0, client.right, client.bottom / 2 - 14}, GetSysColor(COLOR_WINDOW)),
              client.right * (client.bottom / 2 - 14));
    // Digit 3 held asks the dome to zoom in until it is released.
    SendMessage(v.Window(), WM_KEYDOWN, '3', 0);
    heldZoomIn = static_cast<int>(v.Session()->heldKeyMask.load());
    SendMessage(v.Window(), WM_KEYUP, '3', 0);
    heldAfter = static_cast<int>(v.Session()->heldKeyMask.load());
    PostMessage(v.Window(), WM_LIVE_CLOSE, 0, 0);
    PostMessage(v.Window(), WM_LIVE_CLOSE, 0, 0);
    return true;
  }});
  size_t count = 0;
  for (size_t at = out.find("[msgbox] Disconnect"); at != std::string::npos; at = out.find("[msgbox] Disconnect", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << out;
  EXPECT_GT(lostInk, 50);
  EXPECT_EQ(heldZoomIn, 2);
  EXPECT_EQ(heldAfter, 0);
}

struct OpenFailure {
  const char* name;
  std::function<void(sim::DvrConfig&)> configure;
  bool network;
  bool closedPort;
  const char* message;
};

class LiveViewOpenTest : public LiveViewTest, public ::testing::WithParamInterface<OpenFailure> {};

// Each failed opening shows its message and closes the view by itself.
TEST_P(LiveViewOpenTest, FailureShowsItsMessageAndCloses) {
  const OpenFailure& c = GetParam();
  sim::DvrConfig config;
  if (c.configure) c.configure(config);
  StartSim(config);
  if (c.closedPort) server_->Stop();
  LiveViewHooks hooks;
  int attempts = 0;
  hooks.ensureNetwork = [&] {
    ++attempts;
    return c.network;
  };
  const uint32_t start = GetTickCount();
  // No steps: a view that stayed open would be stopped only after the
  // step timer's first tick, and the message would be missing.
  const std::string out = Run({}, hooks);
  EXPECT_NE(out.find(std::string("[msgbox] ") + c.message), std::string::npos) << out;
  EXPECT_LT(TicksSince(start), 30000u);
  if (!c.network) {
    EXPECT_EQ(attempts, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LiveViewOpenTest,
    ::testing::Values(OpenFailure{"network", nullptr, false, false, "Network Unavailable"},
                      OpenFailure{"closed", nullptr, true, true, "Connect Failed"},
                      OpenFailure{"busy", [](sim::DvrConfig& c) { c.tooManyUsers = true; }, true, false,
                                  "Too Many Users"},
                      OpenFailure{"login", [](sim::DvrConfig& c) { c.refuseLogin = true; }, true, false,
                                  "LoginFailed"}),
    [](const ::testing::TestParamInfo<OpenFailure>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace pallux
