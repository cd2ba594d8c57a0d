/*
 * Tests the one-client-per-data-folder lock. The first Acquire in a folder wins and can listen for
 * later starts. A later Acquire wakes that listener and gets no object, and the lock ends when the
 * winning object is destroyed. Results are keyed by folder: a holder that never listens yields
 * OtherSilent, and a folder that cannot hold the lock yields Failed.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include "platform/event.h"
#include "tests/support/data_dir_test.h"

namespace pallux {
namespace {

// The fixture supplies dir_, the data folder each test locks.
class SingleInstanceTest : public test::DataDirTest {};

TEST_F(SingleInstanceTest, SecondStartRaisesTheFirstAndTheLockGoesWithIt) {
  std::unique_ptr<SingleInstance> first;
  ASSERT_EQ(SingleInstance::Result::First, SingleInstance::Acquire(dir_.string(), &first));
  Event raised;
  ASSERT_TRUE(first->StartListening([&raised] { raised.Set(); }));

  std::unique_ptr<SingleInstance> second;
  EXPECT_EQ(SingleInstance::Result::OtherRaised, SingleInstance::Acquire(dir_.string(), &second));
  EXPECT_EQ(nullptr, second);
  // The callback is awaited through an Event for up to 5000 ms rather than checked at once.
  EXPECT_TRUE(raised.Wait(5000));

  first.reset();
  EXPECT_EQ(SingleInstance::Result::First, SingleInstance::Acquire(dir_.string(), &second));
}

TEST_F(SingleInstanceTest, OtherFoldersDoNotCollide) {
  std::unique_ptr<SingleInstance> first, other;
  ASSERT_EQ(SingleInstance::Result::First, SingleInstance::Acquire(dir_.string(), &first));
  const std::string otherDir = (dir_ / "other").string();
  std::filesystem::create_directories(otherDir);
  EXPECT_EQ(SingleInstance::Result::First, SingleInstance::Acquire(otherDir, &other));
}

TEST_F(SingleInstanceTest, HolderThatNeverAnswersEndsTheTriesBounded) {
  std::unique_ptr<SingleInstance> first;
  ASSERT_EQ(SingleInstance::Result::First, SingleInstance::Acquire(dir_.string(), &first));
  // No listener: five tries, then give up rather than start a second client.
  std::unique_ptr<SingleInstance> second;
  EXPECT_EQ(SingleInstance::Result::OtherSilent, SingleInstance::Acquire(dir_.string(), &second));
  EXPECT_EQ(nullptr, second);
}

TEST_F(SingleInstanceTest, UncreatableLockFails) {
  std::unique_ptr<SingleInstance> first;
  EXPECT_EQ(SingleInstance::Result::Failed, SingleInstance::Acquire((dir_ / "missing" / "deeper").string(), &first));
}

}  // namespace
}  // namespace pallux
