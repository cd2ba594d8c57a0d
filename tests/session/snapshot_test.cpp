/*
 * Tests how snapshot files are named, placed and written under SnapshotRoot, each test in a fresh
 * data folder of its own. The file name comes from a SYSTEMTIME, and the folder from a site name
 * cleaned so that it stays below the root. SaveSnapshot returns the path even when it cannot
 * write, and reports through its flag whether the bytes reached disk.
 */
#include "session/snapshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "tests/support/case_name.h"

namespace pallux::test {
namespace {

class SnapshotFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name keep each test's folder apart, so parameter cases never
    // see each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("pallux-snap-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetDataDir(dir_.string());
  }
  void TearDown() override {
    SetDataDir("");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(SnapshotFiles, NamedByLocalTimeInTheSitesFolder) {
  // Fields are year, month, day of week, day, hour, minute, second and ms; only the date and time
  // reach the name, zero-padded, so 2026-3-2 4:05:06 gives 20260302_040506.
  const SYSTEMTIME t{2008, 1, 4, 31, 23, 59, 59, 0};
  EXPECT_EQ(SnapshotFilePath(u"Shop", t), SnapshotRoot() + "/Shop/20080131_235959.jpg");
  const SYSTEMTIME early{2026, 3, 1, 2, 4, 5, 6, 7};
  EXPECT_EQ(SnapshotFilePath(u"Shop", early), SnapshotRoot() + "/Shop/20260302_040506.jpg");
}

struct SiteCase {
  const char* name;
  const char16_t* site;
  const char* folder;  // below the root
};

class SiteFolder : public SnapshotFiles, public ::testing::WithParamInterface<SiteCase> {};

// "." and ".." become "_", and each slash or backslash becomes "_" while dots inside stay:
// "../../etc" gives ".._.._etc"; an empty site is the root itself.
TEST_P(SiteFolder, NeverReachesOutsideTheRoot) {
  const std::string root = SnapshotRoot();
  const std::string folder = SnapshotFolder(GetParam().site);
  const std::string below = GetParam().folder;
  EXPECT_EQ(folder, below.empty() ? root : root + "/" + below);
}

INSTANTIATE_TEST_SUITE_P(Sites, SiteFolder,
                         ::testing::Values(SiteCase{"plain", u"Shop", "Shop"}, SiteCase{"empty", u"", ""},
                                           SiteCase{"parent", u"..", "_"}, SiteCase{"dot", u".", "_"},
                                           SiteCase{"slashes", u"../../etc", ".._.._etc"},
                                           SiteCase{"backslash", u"a\\b", "a_b"}),
                         CaseName());

TEST_F(SnapshotFiles, WritesTheWholeBufferAndReplacesAnOlderFile) {
  const uint8_t first[] = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
  bool written = false;
  const std::string path = SaveSnapshot(u"Gate", first, sizeof first, &written);
  EXPECT_TRUE(written);
  EXPECT_EQ(path.rfind(SnapshotRoot() + "/Gate/", 0), 0u) << path;
  // A longer file under the same name: a replaced file must not keep its tail.
  std::ofstream(path, std::ios::binary) << std::string(100, 'x');
  const uint8_t second[] = {0xFF, 0xD8, 0xFF, 0xD9};
  const std::string again = SaveSnapshot(u"Gate", second, sizeof second, &written);
  std::ifstream in(again, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must hold exactly the 4 new bytes, with none of the 100 written before.
  EXPECT_EQ(bytes, std::vector<uint8_t>(second, second + sizeof second));
}

TEST_F(SnapshotFiles, UnwritableFolderStillGivesThePathAndReportsNothingWritten) {
  // A file where the site's folder should be.
  std::ofstream(SnapshotRoot() + "/Blocked") << "x";
  bool written = true;
  const uint8_t data[] = {1, 2, 3};
  // The path keeps its /Blocked/ prefix although nothing was written, so a caller still gets a
  // name to show.
  const std::string path = SaveSnapshot(u"Blocked", data, sizeof data, &written);
  EXPECT_FALSE(written);
  EXPECT_EQ(path.rfind(SnapshotRoot() + "/Blocked/", 0), 0u);
}

}  // namespace
}  // namespace pallux::test
