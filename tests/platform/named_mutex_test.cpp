/*
 * Tests a mutex shared by name. Every handle opened under one name shares one object, and that
 * object exists only while a handle to it lives. A lock attempt gives up after the given
 * milliseconds, and the owning thread may lock again but must unlock as many times. Only the owner
 * can release the mutex. Each test uses its own name so that one test's handles never make another
 * test's mutex exist.
 */
#include "platform/named_mutex.h"

#include <gtest/gtest.h>

#include <thread>

namespace pallux {
namespace {

TEST(NamedMutex, ExistsWhileAHandleLives) {
  EXPECT_FALSE(NamedMutex::Exists("TestMutexA"));
  bool existed = true;
  auto a = NamedMutex::Open("TestMutexA", &existed);
  EXPECT_FALSE(existed);
  EXPECT_TRUE(NamedMutex::Exists("TestMutexA"));
  auto b = NamedMutex::Open("TestMutexA", &existed);
  EXPECT_TRUE(existed);
  EXPECT_EQ(a.get(), b.get()) << "the same name is the same mutex";
  a.reset();
  EXPECT_TRUE(NamedMutex::Exists("TestMutexA"));
  b.reset();
  EXPECT_FALSE(NamedMutex::Exists("TestMutexA"));
}

TEST(NamedMutex, RecursiveForItsOwnerAndTimedForOthers) {
  auto m = NamedMutex::Open("TestMutexB");
  ASSERT_TRUE(m->Lock(10));
  ASSERT_TRUE(m->Lock(10)) << "the owner may take it again";
  bool otherGot = true;
  // Each contender runs on a fresh thread, because a lock taken from the owning thread would only
  // count up again instead of waiting.
  std::thread([&] { otherGot = m->Lock(50); }).join();
  EXPECT_FALSE(otherGot);
  m->Unlock();
  std::thread([&] { otherGot = m->Lock(50); }).join();
  EXPECT_FALSE(otherGot) << "still held once";
  m->Unlock();
  std::thread([&] {
    otherGot = m->Lock(50);
    if (otherGot) m->Unlock();
  }).join();
  EXPECT_TRUE(otherGot);
}

TEST(NamedMutex, OnlyTheOwnerReleases) {
  auto m = NamedMutex::Open("TestMutexD");
  ASSERT_TRUE(m->Lock(10));
  std::thread([&] { m->Unlock(); }).join();
  bool otherGot = true;
  std::thread([&] { otherGot = m->Lock(30); }).join();
  EXPECT_FALSE(otherGot) << "a stranger's unlock must not free the mutex";
  m->Unlock();
}

TEST(NamedMutex, ScopedLockReleases) {
  auto m = NamedMutex::Open("TestMutexC");
  {
    NamedMutexLock lock(*m, 10);
    EXPECT_TRUE(lock.Owned());
  }
  bool got = false;
  std::thread([&] {
    NamedMutexLock lock(*m, 50);
    got = lock.Owned();
  }).join();
  EXPECT_TRUE(got);
}

}  // namespace
}  // namespace pallux
