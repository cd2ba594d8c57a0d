// The message queue across threads, sending, timers, registered messages
// and how the loop ends.
#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "platform/time.h"
#include "tests/platform/window_test_util.h"

namespace pallux {
namespace {

using test::HeadlessWindowTest;

class WindowLoopTest : public HeadlessWindowTest {};

TEST_F(WindowLoopTest, MessagesPostedFromManyThreadsArriveOnceEachInPostingOrder) {
  Start();
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::map<WPARAM, std::vector<LPARAM>> received;
  std::thread::id procThread;
  int total = 0;
  HWND hwnd = MainWindow([&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg != WM_USER + 7) return 0;
    procThread = std::this_thread::get_id();
    received[w].push_back(l);
    if (++total == kThreads * kPerThread) PostQuitMessage(0);
    (void)h;
    return 1;
  });
  ASSERT_NE(hwnd, nullptr);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([hwnd, t] {
      for (int i = 0; i < kPerThread; ++i) ASSERT_TRUE(PostMessage(hwnd, WM_USER + 7, static_cast<WPARAM>(t), i));
    });
  }
  RunMessageLoop();
  for (auto& w : workers) w.join();
  EXPECT_EQ(procThread, std::this_thread::get_id());
  ASSERT_EQ(total, kThreads * kPerThread);
  for (int t = 0; t < kThreads; ++t) {
    const auto& seq = received[static_cast<WPARAM>(t)];
    ASSERT_EQ(seq.size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seq[static_cast<size_t>(i)], i) << "thread " << t;
  }
}

TEST_F(WindowLoopTest, PostToDestroyedWindowIsRefusedAndNoHandleComesBack) {
  Start();
  HWND hwnd = MainWindow();
  ASSERT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 0);
  HWND next = MainWindow();
  EXPECT_NE(next, hwnd);
}

TEST_F(WindowLoopTest, SendFromWorkerRunsTheProcedureOnTheUiThread) {
  Start();
  std::thread::id procThread;
  HWND hwnd = MainWindow([&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg != WM_USER) return 0;
    procThread = std::this_thread::get_id();
    return 42;
  });
  LRESULT fromWorker = 0;
  std::thread worker;
  RunInLoop([&] {
    worker = std::thread([&] {
      fromWorker = SendMessage(hwnd, WM_USER, 0, 0);
      PostQuitMessage(0);
    });
  });
  worker.join();
  EXPECT_EQ(fromWorker, 42);
  EXPECT_EQ(procThread, std::this_thread::get_id());
}

TEST_F(WindowLoopTest, SendFromWorkerGivesUpWhenTheUiThreadNeverComesAndNeverRunsLater) {
  WindowSystemOptions options;
  options.headless = true;
  options.exitAfterMs = 5000;
  options.uiCallTimeoutMs = 50;
  StartWith(options);
  int calls = 0;
  HWND hwnd = MainWindow([&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER) ++calls;
    return msg == WM_USER ? 42 : 0;
  });
  LRESULT fromWorker = -1;
  // The UI thread is busy joining the worker, as a UI thread blocked on a
  // lock the worker holds would be.
  std::thread([&] { fromWorker = SendMessage(hwnd, WM_USER, 0, 0); }).join();
  EXPECT_EQ(fromWorker, 0);
  RunInLoop([] { PostQuitMessage(0); });
  EXPECT_EQ(calls, 0);
}

TEST_F(WindowLoopTest, RepeatedPaintRequestsBeforeThePaintMakeOnePaint) {
  Start();
  int paints = 0;
  HWND hwnd = MainWindow([&](HWND h, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_PAINT) ++paints;
    if (msg == WM_USER) PostQuitMessage(3);
    (void)h;
    return 0;
  });
  int code = RunInLoop([&] {
    paints = 0;  // the paint of ShowWindow may or may not have run yet
    for (int i = 0; i < 10; ++i) InvalidateRect(hwnd);
    PostMessage(hwnd, WM_USER, 0, 0);
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(paints, 1);
}

TEST_F(WindowLoopTest, WindowTimerDeliversWmTimerUntilKilled) {
  Start();
  int ticks = 0;
  HWND hwnd = MainWindow([&](HWND h, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg != WM_TIMER || w != 9) return 0;
    if (++ticks == 5) {
      EXPECT_TRUE(KillTimer(h, 9));
      // Quit a while later, giving a wrongly surviving timer time to fire.
      SetTimer(nullptr, 0, 60, [](HWND, UINT) { PostQuitMessage(0); });
    }
    return 1;
  });
  ASSERT_EQ(SetTimer(hwnd, 9, 5), 9u);
  RunMessageLoop();
  EXPECT_EQ(ticks, 5);
  EXPECT_FALSE(KillTimer(hwnd, 9));
}

TEST_F(WindowLoopTest, CallbackTimerRunsOnUiThreadAndRestartKeepsOneTimer) {
  Start();
  std::vector<uint32_t> at;
  std::thread::id where;
  HWND hwnd = MainWindow();
  auto callback = [&](HWND h, UINT id) {
    where = std::this_thread::get_id();
    EXPECT_EQ(h, hwnd);
    EXPECT_EQ(id, 4u);
    at.push_back(GetTickCount());
    if (at.size() == 3) PostQuitMessage(0);
  };
  ASSERT_EQ(SetTimer(hwnd, 4, 30, callback), 4u);
  ASSERT_EQ(SetTimer(hwnd, 4, 30, callback), 4u);  // a restart, not a second timer
  RunMessageLoop();
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(where, std::this_thread::get_id());
  // Two timers would have fired in pairs close together.
  EXPECT_GE(at[1] - at[0], 20u);
  EXPECT_GE(at[2] - at[1], 20u);
}

TEST_F(WindowLoopTest, TimerRefusesStaleWindowAndMissingCallback) {
  Start();
  EXPECT_EQ(SetTimer(nullptr, 5, 10), 0u);
  HWND hwnd = MainWindow();
  DestroyWindow(hwnd);
  EXPECT_EQ(SetTimer(hwnd, 1, 10), 0u);
}

TEST_F(WindowLoopTest, RegisteredMessagesAreStableAndDistinct) {
  Start();
  UINT a = RegisterWindowMessage(u"PalluxStarted");
  UINT b = RegisterWindowMessage(u"Other");
  EXPECT_GE(a, WM_REGISTERED_FIRST);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterWindowMessage(u"PalluxStarted"), a);
  EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

TEST_F(WindowLoopTest, CreateRefusedByProcedureLeavesNoWindow) {
  Start();
  bool destroyed = false;
  HWND hwnd = CreateMainWindow(u"Refused", u"Refused", [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_DESTROY) destroyed = true;
    return msg == WM_CREATE ? -1 : 0;
  });
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(FindWindow(u"Refused", u""), nullptr);
}

TEST_F(WindowLoopTest, FindWindowMatchesClassAndTitleFromAnyThread) {
  Start();
  HWND hwnd = CreateMainWindow(u"PalluxV3", u"Welcome Pallux(P)", DefWindowProc);
  HWND found = nullptr, wrongTitle = reinterpret_cast<HWND>(1);
  std::thread([&] {
    found = FindWindow(u"PalluxV3", u"Welcome Pallux(P)");
    wrongTitle = FindWindow(u"PalluxV3", u"Welcome Pallux(C)");
  }).join();
  EXPECT_EQ(found, hwnd);
  EXPECT_EQ(wrongTitle, nullptr);
  EXPECT_TRUE(SetForegroundWindow(hwnd));
}

TEST_F(WindowLoopTest, QuitFromWorkerEndsNestedDialogWithDestroyAndReturnsExitCode) {
  Start();
  HWND main = MainWindow();
  bool dialogDestroyed = false;
  intptr_t dialogResult = 0;
  std::thread worker;
  int code = RunInLoop([&] {
    DialogTemplate t;
    t.id = 102;
    t.title = u"Live View";
    dialogResult = DialogBox(t, main, [&](HWND, UINT msg, WPARAM, LPARAM) -> intptr_t {
      if (msg == WM_INITDIALOG) worker = std::thread([] {
        Sleep(20);
        PostQuitMessage(7);
      });
      if (msg == WM_DESTROY) dialogDestroyed = true;
      return 0;
    });
    // Once quitting, later dialogs and boxes return at once.
    DialogTemplate later;
    EXPECT_EQ(DialogBox(later, main, [](HWND, UINT, WPARAM, LPARAM) -> intptr_t { return 0; }), IDCANCEL);
  });
  worker.join();
  EXPECT_EQ(code, 7);
  EXPECT_EQ(dialogResult, IDCANCEL);
  EXPECT_TRUE(dialogDestroyed);
}

TEST_F(WindowLoopTest, ExitAfterEndsTheLoopWithZero) {
  uint32_t before = GetTickCount();
  Start("", 50);
  MainWindow();
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_GE(TicksSince(before), 50u);  // never sooner than asked
}

}  // namespace
}  // namespace pallux
