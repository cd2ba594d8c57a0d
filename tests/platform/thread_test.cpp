/*
 * Tests the thread wrapper. A thread created suspended waits for Resume, and Join waits at most
 * the given milliseconds and reports whether the thread ended. The exit code is STILL_ACTIVE until
 * the body returns its value.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/time.h"

namespace pallux {
namespace {

TEST(Thread, SuspendedThreadRunsOnlyAfterResume) {
  std::atomic<bool> ran{false};
  auto t = Thread::Create([&] { ran = true; return 7u; }, true);
  ASSERT_TRUE(t);
  Sleep(50);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(t->IsRunning());
  EXPECT_EQ(t->GetExitCode(), STILL_ACTIVE);
  EXPECT_FALSE(t->Join(20)) << "a suspended thread never ends by itself";
  t->Resume();
  ASSERT_TRUE(t->Join(2000));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(t->IsRunning());
  EXPECT_EQ(t->GetExitCode(), 7u);
}

TEST(Thread, JoinIsBounded) {
  std::atomic<bool> stop{false};
  auto t = Thread::Create([&] { while (!stop) Sleep(1); return 0u; }, false);
  const uint32_t start = GetTickCount();
  EXPECT_FALSE(t->Join(100));
  // Join must really wait out the whole timeout, measured with the wrap-safe tick difference.
  EXPECT_GE(TicksSince(start), 100u);
  stop = true;
  EXPECT_TRUE(t->Join(2000));
}

TEST(Thread, NeverResumedThreadIsReleasedWithoutRunning) {
  std::atomic<bool> ran{false};
  { auto t = Thread::Create([&] { ran = true; return 0u; }, true); }
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace pallux
