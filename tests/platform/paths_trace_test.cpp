/*
 * Tests where the program's folders resolve and how trace output behaves. One data folder set by
 * SetDataDir stands for the history, snapshot and runtime folders. The config folder follows
 * XDG_CONFIG_HOME and is created private to its owner. A file trace sink keeps at most 1024
 * characters of a single call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "platform/trace.h"

namespace pallux {
namespace {

namespace fs = std::filesystem;

// Clears the data folder on scope exit, even when an assertion returns early, so later tests see
// the default paths again.
struct DataDirGuard {
  ~DataDirGuard() { SetDataDir(""); }
};

TEST(Paths, DataDirStandsForAllFolders) {
  DataDirGuard guard;
  const fs::path dir = fs::temp_directory_path() / "pallux-paths-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  SetDataDir(dir.string());
  EXPECT_EQ(HistoryFilePath("LoginInfo.ini"), (dir / "LoginInfo.ini").string());
  EXPECT_EQ(SnapshotRoot(), dir.string());
  EXPECT_EQ(RuntimeDir(), dir.string());
  EXPECT_NE(DomeProtocolDir(), (dir / "PTZSetup_New").string()) << "only an existing dome folder is taken";
  fs::create_directories(dir / "PTZSetup_New");
  EXPECT_EQ(DomeProtocolDir(), (dir / "PTZSetup_New").string());
  fs::remove_all(dir);
}

TEST(Paths, ConfigFolderFollowsXdgAndIsPrivate) {
  DataDirGuard guard;
  const fs::path dir = fs::temp_directory_path() / "pallux-xdg-test";
  fs::remove_all(dir);
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  EXPECT_EQ(ConfigDir(), (dir / "pallux").string());
  struct stat st {};
  ASSERT_EQ(stat((dir / "pallux").c_str(), &st), 0);
  // ConfigDir creates the folder itself, which is why stat finds it; only the owner may read,
  // write or enter it.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(dir);
}

TEST(Trace, WritesToAFileAndCutsLongLines) {
  const fs::path file = fs::temp_directory_path() / "pallux-trace-test.log";
  fs::remove(file);
  ASSERT_TRUE(SetTraceSink(file.string()));
  Trace("LoginFlag=%d\n", 3);
  Trace("%s", std::string(3000, 'x').c_str());
  // The sink is dropped before the file is read back.
  SetTraceSinkNone();
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "LoginFlag=3\n" + std::string(1024, 'x'));
  // A sink that cannot be opened reports false and leaves no sink behind.
  EXPECT_FALSE(SetTraceSink("/no/such/folder/trace.log"));
  EXPECT_EQ(GetTraceSinkKind(), TraceSinkKind::None);
  fs::remove(file);
}

}  // namespace
}  // namespace pallux
