/*
 * Tests ConnectHistory and the last-connection files in a private data folder from DataDirTest,
 * comparing whole files byte for byte with records from RecordBytes. The table keeps ten entries.
 * SaveHistory rewrites LoginInfo.ini with the whole table, keeping records already in the file
 * even before any load. LoadHistory reads the file once per object and cuts fields to 39
 * characters. SaveLastConnection replaces OstviewInfo.ini, or OstviewRpbInfo.ini when its flag is
 * set, with one record of the values as given. Each written file is expected to end with owner
 * read and write permission only.
 */
#include "shell/connect_history.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/history_test_util.h"

namespace pallux {
namespace {

using test::Bytes;
using test::Cat;
using test::Le32;
using test::ReadFileBytes;
using test::RecordBytes;
using test::WriteFileBytes;

namespace fs = std::filesystem;

class ConnectHistoryTest : public test::DataDirTest {};

// Appends i as two digits, so Nth("host", 2) is host02; i must be 0 to 99.
std::u16string Nth(const char* prefix, int i) {
  std::u16string s;
  for (const char* p = prefix; *p; ++p) s.push_back(static_cast<char16_t>(*p));
  return s + static_cast<char16_t>(u'0' + i / 10) + static_cast<char16_t>(u'0' + i % 10);
}

TEST_F(ConnectHistoryTest, SaveWritesTheWholeTableWithGuestAndBackslashRules) {
  ConnectHistory h;
  // The second entry has an empty password and path and is expected back with user Guest and path
  // \; the first, with both filled, is written as given.
  ASSERT_EQ(1, h.SaveHistory({u"dvr.local", u"8000", u"admin", u"secret", u"\\cam"}));
  ASSERT_EQ(1, h.SaveHistory({u"10.1.1.1", u"80", u"viewer", u"", u""}));
  const Bytes expected = Cat({RecordBytes(u"dvr.local", u"8000", u"admin", u"secret", u"\\cam"),
                              RecordBytes(u"10.1.1.1", u"80", u"Guest", u"", u"\\")});
  EXPECT_BYTES_EQ(expected, ReadFileBytes(File("LoginInfo.ini")));
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            fs::status(File("LoginInfo.ini")).permissions() & fs::perms::all);
}

TEST_F(ConnectHistoryTest, EleventhSaveDropsTheOldest) {
  ConnectHistory h;
  // Eleven saves into a table of ten: host01 is dropped, and the file holds host02 to host11 in
  // save order.
  for (int i = 1; i <= 11; ++i) ASSERT_EQ(1, h.SaveHistory({Nth("host", i), u"80", u"u", u"p", u"\\"}));
  Bytes expected;
  for (int i = 2; i <= 11; ++i) expected = Cat({expected, RecordBytes(Nth("host", i), u"80", u"u", u"p", u"\\")});
  EXPECT_BYTES_EQ(expected, ReadFileBytes(File("LoginInfo.ini")));
  ASSERT_EQ(10u, h.Count());
  EXPECT_EQ(u"host02", h.Entries().front().host);

  // A new run reads the same ten back.
  ConnectHistory next;
  // A fresh object loads the file, so the table carries over between runs.
  ASSERT_EQ(1, next.LoadHistory());
  EXPECT_EQ(h.Entries(), next.Entries());
}

TEST_F(ConnectHistoryTest, SaveBeforeLoadKeepsTheEntriesAlreadyInTheFile) {
  // The file already holds a record before this object has loaded anything, and the save must not
  // lose it.
  WriteFileBytes(File("LoginInfo.ini"), RecordBytes(u"old", u"1", u"u", u"p", u"\\"));
  ConnectHistory h;
  ASSERT_EQ(1, h.SaveHistory({u"new", u"2", u"u", u"p", u"\\"}));
  EXPECT_BYTES_EQ(Cat({RecordBytes(u"old", u"1", u"u", u"p", u"\\"), RecordBytes(u"new", u"2", u"u", u"p", u"\\")}),
                  ReadFileBytes(File("LoginInfo.ini")));
}

TEST_F(ConnectHistoryTest, LoadCutsLongFieldsAndRewriteTruncatesTheOldFile) {
  const std::u16string sixty(60, u'h');
  // A long host and trailing damage: the rewritten file must be exactly the table.
  WriteFileBytes(File("LoginInfo.ini"), Cat({RecordBytes(sixty, u"1", u"u", u"p", u"\\"), Le32(999)}));
  ConnectHistory h;
  ASSERT_EQ(1, h.LoadHistory());
  ASSERT_EQ(1u, h.Count());
  EXPECT_EQ(std::u16string(39, u'h'), h.Entries()[0].host);

  // The 79-character path is also cut to 39 when saved.
  ASSERT_EQ(1, h.SaveHistory({u"b", u"2", u"u", u"p", std::u16string(79, u'p')}));
  EXPECT_BYTES_EQ(Cat({RecordBytes(std::u16string(39, u'h'), u"1", u"u", u"p", u"\\"),
                       RecordBytes(u"b", u"2", u"u", u"p", std::u16string(39, u'p'))}),
                  ReadFileBytes(File("LoginInfo.ini")));
}

TEST_F(ConnectHistoryTest, LoadReportsAMissingFileAndReadsOnlyOncePerRun) {
  ConnectHistory h;
  // A missing file returns 0 and leaves the object unloaded, so the next call reads again.
  EXPECT_EQ(0, h.LoadHistory());
  EXPECT_FALSE(h.IsLoaded());

  WriteFileBytes(File("LoginInfo.ini"), RecordBytes(u"a", u"1", u"u", u"p", u"\\"));
  ASSERT_EQ(1, h.LoadHistory());
  WriteFileBytes(File("LoginInfo.ini"), Cat({RecordBytes(u"a", u"1", u"u", u"p", u"\\"),
                                             RecordBytes(u"b", u"2", u"u", u"p", u"\\")}));
  // After one successful load, later calls return 1 without rereading, so the second record added
  // to the file is not picked up.
  EXPECT_EQ(1, h.LoadHistory());
  EXPECT_EQ(1u, h.Count());
}

TEST_F(ConnectHistoryTest, UnwritableFileSkipsTheSaveButKeepsTheTable) {
  fs::create_directory(File("LoginInfo.ini"));  // a folder where the file should be
  ConnectHistory h;
  // Save returns 0 when the file cannot be written, yet the entry stays in the table in memory.
  EXPECT_EQ(0, h.SaveHistory({u"a", u"1", u"u", u"p", u"\\"}));
  ASSERT_EQ(1u, h.Count());
  EXPECT_EQ(u"a", h.Entries()[0].host);
}

TEST_F(ConnectHistoryTest, LastConnectionFilesKeepTheValuesAsGiven) {
  ConnectHistory h;
  const HistoryEntry typed{u"10.0.0.9", u"5511", u"viewer", u"", u""};
  ASSERT_EQ(1, h.SaveHistory(typed));
  ASSERT_EQ(1, SaveLastConnection(typed, false));
  ASSERT_EQ(1, SaveLastConnection({u"pb", u"5511", u"x", u"y", u"\\"}, true));
  // Replaced, not appended to.
  ASSERT_EQ(1, SaveLastConnection({u"pb2", u"5511", u"x", u"y", u"\\"}, true));

  // LoginInfo.ini gets the Guest and backslash rules, while OstviewInfo.ini keeps the typed empty
  // password and path.
  EXPECT_BYTES_EQ(RecordBytes(u"10.0.0.9", u"5511", u"Guest", u"", u"\\"), ReadFileBytes(File("LoginInfo.ini")));
  EXPECT_BYTES_EQ(RecordBytes(u"10.0.0.9", u"5511", u"viewer", u"", u""), ReadFileBytes(File("OstviewInfo.ini")));
  EXPECT_BYTES_EQ(RecordBytes(u"pb2", u"5511", u"x", u"y", u"\\"), ReadFileBytes(File("OstviewRpbInfo.ini")));
  for (const char* name : {"OstviewInfo.ini", "OstviewRpbInfo.ini"}) {
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(File(name)).permissions() & fs::perms::all)
        << name;
  }

  HistoryEntry first;
  // Reads only the first record of the file, with 39 as the field limit.
  ASSERT_TRUE(ReadFirstHistoryRecord(File("OstviewRpbInfo.ini"), 39, &first));
  EXPECT_EQ(u"pb2", first.host);
}

TEST_F(ConnectHistoryTest, ExistingLooseModeIsNarrowedOnRewrite) {
  WriteFileBytes(File("OstviewInfo.ini"), Bytes{});
  // The existing file is opened up to all permissions before the save, which must narrow it again.
  fs::permissions(File("OstviewInfo.ini"), fs::perms::all);
  ASSERT_EQ(1, SaveLastConnection({u"h", u"1", u"u", u"p", u"\\"}, false));
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            fs::status(File("OstviewInfo.ini")).permissions() & fs::perms::all);
}

}  // namespace
}  // namespace pallux
