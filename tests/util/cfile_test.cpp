/*
 * Tests CFile against real files in the temp folder: writing and reading back, seeking, truncation
 * on open, and how a CFile that failed to open behaves.
 */
#include "util/cfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pallux {
namespace {

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("pallux-cfile-") + name)).string();
}

TEST(CFile, WriteThenReadBackWithSeeks) {
  const std::string path = TempPath("rw");
  CFile f;
  // Open, Write, Read and the seeks return 1 on success. Write and Read count whole items, not
  // bytes.
  ASSERT_EQ(f.Open(CText(path.c_str()), CFile::modeCreate | CFile::modeWrite), 1);
  EXPECT_EQ(f.Write("0123456789", 10), 1u);
  f.Close();

  ASSERT_EQ(f.Open(CText(path.c_str()), 0), 1);
  EXPECT_STREQ(f.GetPath().c_str(), path.c_str());
  EXPECT_EQ(f.GetLength(), 10);
  EXPECT_EQ(f.Seek(3, 0), 1);
  EXPECT_EQ(f.GetLength(), 10);
  EXPECT_EQ(f.GetPosition(), 3) << "GetLength goes back to where it was";
  char buf[4] = {};
  EXPECT_EQ(f.Read(buf, 3), 1u);
  EXPECT_STREQ(buf, "345");
  // Origin 2 is the end, so the position is 8 and only two bytes remain. A three-byte read then
  // yields no item.
  EXPECT_EQ(f.Seek(-2, 2), 1);
  EXPECT_EQ(f.Read(buf, 3), 0u) << "a short read is no whole item";
  // An origin other than 0, 1 or 2 is refused.
  EXPECT_EQ(f.Seek(0, 7), 0);
  EXPECT_EQ(f.SeekToBegin(), 1);
  EXPECT_EQ(f.GetPosition(), 0);
  std::filesystem::remove(path);
}

// The old text is 26 bytes. The file ends at 3, so the open with both flags emptied it.
TEST(CFile, BothWriteBitsTruncateRatherThanAppend) {
  const std::string path = TempPath("trunc");
  std::ofstream(path) << "old contents that are long";
  CFile f;
  ASSERT_EQ(f.Open(CText(path.c_str()), CFile::modeWrite | CFile::modeCreate), 1);
  f.Write("new", 3);
  f.Close();
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  std::filesystem::remove(path);
}

// After a failed open, every call returns 0 and none of them fails.
TEST(CFile, ClosedFileFailsSoftly) {
  CFile f;
  char b;
  EXPECT_EQ(f.Open(CText("/no/such/folder/file"), 0), 0);
  EXPECT_EQ(f.Read(&b, 1), 0u);
  EXPECT_EQ(f.Write(&b, 1), 0u);
  EXPECT_EQ(f.SeekToEnd(), 0);
  EXPECT_EQ(f.GetPosition(), 0);
  EXPECT_EQ(f.GetLength(), 0);
}

}  // namespace
}  // namespace pallux
