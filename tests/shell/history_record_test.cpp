/*
 * Tests the history record format in both directions. AppendHistoryRecord and EncodeHistoryRecords
 * write five fields per record, each a little-endian 32-bit count of UTF-16 units followed by
 * those units low byte first. ParseHistoryRecords reads records back to back up to a record limit
 * and a per-field character limit, and returns how many it kept. Damaged input must leave only the
 * complete records that come before the damage.
 */
#include "shell/history_record.h"

#include <gtest/gtest.h>

#include "tests/shell/history_test_util.h"
#include "tests/support/case_name.h"

namespace pallux {
namespace {

using test::Bytes;
using test::Cat;
using test::Le32;
using test::RecordBytes;
using test::ToBytes;
using test::ToString;
using test::WideField;

TEST(HistoryRecord, EncodesFiveCountedUtf16Fields) {
  HistoryEntry e{u"10.0.0.7", u"80", u"admin", u"", u"\\snap"};
  std::string bytes;
  AppendHistoryRecord(e, &bytes);
  // Written out by hand: count word, then code units low byte first.
  const Bytes expected = {
      8, 0, 0, 0, '1', 0, '0', 0, '.', 0, '0', 0, '.', 0, '0', 0, '.', 0, '7', 0,  // host
      2, 0, 0, 0, '8', 0, '0', 0,                                                  // port
      5, 0, 0, 0, 'a', 0, 'd', 0, 'm', 0, 'i', 0, 'n', 0,                          // user
      0, 0, 0, 0,                                                                  // empty password
      5, 0, 0, 0, '\\', 0, 's', 0, 'n', 0, 'a', 0, 'p', 0,                         // path
  };
  EXPECT_BYTES_EQ(expected, ToBytes(bytes));
}

TEST(HistoryRecord, NonAsciiTextRoundTripsAsUtf16) {
  // A Chinese site name and a character outside the basic plane (two units).
  HistoryEntry e{u"\u76e3\u8996", u"8000", u"\U0001F600", u"p", u"\\"};
  std::vector<HistoryEntry> out;
  // Encoding then parsing must give back the same entry, including the surrogate pair.
  ASSERT_EQ(1u, ParseHistoryRecords(EncodeHistoryRecords({e}), 10, 39, &out));
  EXPECT_EQ(e, out[0]);
  // The user field starts after host (4 + 4 bytes) and port (4 + 8 bytes): a surrogate pair.
  const Bytes all = ToBytes(EncodeHistoryRecords({e}));
  ASSERT_GE(all.size(), 28u);
  // Host holds 2 units (4 + 4 bytes) and port 4 units (4 + 8), so user starts at byte 20: count 2,
  // then U+1F600 as the units D83D and DE00, low byte first.
  EXPECT_BYTES_EQ(Cat({Le32(2), Bytes{0x3D, 0xD8, 0x00, 0xDE}}), Bytes(all.begin() + 20, all.begin() + 28));
}

TEST(HistoryRecord, ParsesRecordsBackToBackAndStopsAtTheLimit) {
  std::vector<HistoryEntry> in;
  for (int i = 0; i < 12; ++i) in.push_back({u"h" + std::u16string(1, u'a' + i), u"1", u"u", u"p", u"\\"});
  std::vector<HistoryEntry> out;
  // Twelve records with a limit of 10: only ha to hj are kept.
  EXPECT_EQ(10u, ParseHistoryRecords(EncodeHistoryRecords(in), 10, 39, &out));
  ASSERT_EQ(10u, out.size());
  EXPECT_EQ(u"ha", out[0].host);
  EXPECT_EQ(u"hj", out[9].host);
}

TEST(HistoryRecord, LongFieldsAreCutAndTheNextFieldStillLinesUp) {
  const std::u16string sixty(60, u'x');
  std::vector<HistoryEntry> out;
  // Cutting a 60-unit field to 39 must still skip all 60 units, or port and password would be read
  // from inside the host.
  ASSERT_EQ(1u, ParseHistoryRecords(ToString(RecordBytes(sixty, u"81", sixty, u"pw", u"\\")), 10, 39, &out));
  EXPECT_EQ(std::u16string(39, u'x'), out[0].host);
  EXPECT_EQ(u"81", out[0].port);
  EXPECT_EQ(std::u16string(39, u'x'), out[0].user);
  EXPECT_EQ(u"pw", out[0].password);
}

struct DamagedCase {
  const char* name;
  Bytes bytes;
  size_t completeEntries;
};

class HistoryRecordDamaged : public ::testing::TestWithParam<DamagedCase> {};

// In CountOverflowingTimesTwo, 0x80000001 units doubled in 32 bits wraps to 2 bytes, which the 8
// bytes that follow would satisfy. In OddByteAfterText, the one unit needs 2 bytes but only 1
// follows.
const Bytes kGood = RecordBytes(u"good", u"80", u"u", u"p", u"\\");

// Every case is built so that honouring a wrong length would read past the end.
INSTANTIATE_TEST_SUITE_P(
    Files, HistoryRecordDamaged,
    ::testing::Values(
        DamagedCase{"Empty", {}, 0},
        DamagedCase{"CountWordCutShort", Cat({kGood, Bytes{3, 0}}), 1},
        DamagedCase{"CountPastEndOfFile", Cat({kGood, Le32(10), Bytes{'a', 0}}), 1},
        DamagedCase{"HugeCount", Cat({Le32(0xFFFFFFFFu), Bytes(64, 'a')}), 0},
        DamagedCase{"CountOverflowingTimesTwo", Cat({kGood, Le32(0x80000001u), Bytes(8, 'a')}), 1},
        DamagedCase{"OddByteAfterText", Cat({kGood, Le32(1), Bytes{'a'}}), 1},
        DamagedCase{"FourFieldsOnly", Cat({kGood, WideField(u"h"), WideField(u"1"), WideField(u"u"), WideField(u"p")}),
                    1},
        DamagedCase{"DamageInSecondFieldOfFirstRecord", Cat({WideField(u"h"), Le32(1000), Bytes(20, 0)}), 0}),
    test::CaseName());

TEST_P(HistoryRecordDamaged, KeepsOnlyCompleteRecordsBeforeTheDamage) {
  const DamagedCase& c = GetParam();
  std::vector<HistoryEntry> out;
  // The returned count and the kept entries must agree, and any kept entry must be the good
  // record.
  EXPECT_EQ(c.completeEntries, ParseHistoryRecords(ToString(c.bytes), 10, 39, &out));
  ASSERT_EQ(c.completeEntries, out.size());
  if (!out.empty()) {
    EXPECT_EQ(u"good", out[0].host);
  }
}

}  // namespace
}  // namespace pallux
