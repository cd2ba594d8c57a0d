/*
 * Tests TimeStamp parsing by digit count: 8 digits are a date, 9 a time of day, 17 both, and any
 * other length gives a zero stamp. Also covered are ParseInto, ordering against SYSTEMTIME and
 * digit strings, construction from std::tm and null pointers, and TimeRange.
 */
#include "util/timestamp.h"

#include <gtest/gtest.h>

#include "platform/trace.h"

namespace pallux {
namespace {

TEST(TimeStamp, EightDigitsIsMidnightOfThatDate) {
  const TimeStamp t(CText("20261212"));
  EXPECT_EQ(t.GetDateValue(), 20261212u);
  EXPECT_EQ(t.GetTimeValue(), 0u);
  CText out;
  t.FormatDate(out);
  EXPECT_STREQ(out.c_str(), "20261212");
}

// Nine digits read as HHMMSSmmm: 23:59:59.999.
TEST(TimeStamp, NineDigitsIsATimeOfDayWithoutDate) {
  const TimeStamp t(CText("235959999"));
  EXPECT_EQ(t.GetTimeValue(), 235959999u);
  EXPECT_EQ(t.GetDateValue(), 0u);
  CText out;
  t.FormatTime(out);
  EXPECT_STREQ(out.c_str(), "235959999");
}

// Seventeen digits split as 2026/01/02 03:04:05.006 and format back to the same text.
TEST(TimeStamp, SeventeenDigitsRoundTrip) {
  const TimeStamp t(CText("20260102030405006"));
  const SYSTEMTIME& st = t.Get();
  EXPECT_EQ(st.wYear, 2026);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 2);
  EXPECT_EQ(st.wHour, 3);
  EXPECT_EQ(st.wMinute, 4);
  EXPECT_EQ(st.wSecond, 5);
  EXPECT_EQ(st.wMilliseconds, 6);
  CText out;
  t.FormatDateTime(out);
  EXPECT_STREQ(out.c_str(), "20260102030405006");
}

// Ten, zero and one digit all fall outside the three accepted lengths.
TEST(TimeStamp, OtherLengthsAreZero) {
  for (const char* s : {"2026121212", "", "1"}) {
    EXPECT_TRUE(TimeStamp(CText(s)).IsZero()) << s;
  }
}

// Fields in SYSTEMTIME order: year, month, day of week, day, hour, minute, second, milliseconds.
// "101112013" sets 10:11:12.013 and leaves the date. A three-digit text changes nothing.
TEST(TimeStamp, ParseIntoFillsOnlyItsFields) {
  SYSTEMTIME st{2020, 5, 3, 6, 7, 8, 9, 10};
  TimeStamp::ParseInto(CText("101112013"), &st);
  EXPECT_EQ(st.wYear, 2020);
  EXPECT_EQ(st.wHour, 10);
  EXPECT_EQ(st.wMilliseconds, 13);
  TimeStamp::ParseInto(CText("19991231"), &st);
  EXPECT_EQ(st.wYear, 1999);
  EXPECT_EQ(st.wHour, 10) << "a date leaves the time alone";
  const SYSTEMTIME before = st;
  TimeStamp::ParseInto(CText("123"), &st);
  EXPECT_EQ(TimeStamp(&st), TimeStamp(&before));
}

// The comparison ignores wDayOfWeek. Moving the date back to 30 November makes b the earlier
// stamp. A 17-digit text compares as the stamp it encodes.
TEST(TimeStamp, OrderIsLexicographicAndIgnoresDayOfWeek) {
  SYSTEMTIME a{2026, 12, 1, 12, 10, 0, 0, 0};
  SYSTEMTIME b = a;
  b.wDayOfWeek = 5;
  EXPECT_TRUE(TimeStamp(&a) == TimeStamp(&b));
  b.wMilliseconds = 1;
  EXPECT_TRUE(TimeStamp(&a) < TimeStamp(&b));
  b = a;
  b.wMonth = 11;
  b.wDay = 30;
  EXPECT_TRUE(TimeStamp(&a) > b);
  EXPECT_TRUE(TimeStamp(&a) == CText("20261212100000000"));
  EXPECT_TRUE(TimeStamp(&a) < CText("20261212100000001"));
}

// tm_year counts from 1900 and tm_mon from 0, so 126 and 11 give 2026-12. The hour reaches the
// time value as 13 followed by zeros for minutes, seconds and milliseconds.
TEST(TimeStamp, FromTmAndNullPointers) {
  std::tm tm{};
  tm.tm_year = 126;
  tm.tm_mon = 11;
  tm.tm_mday = 12;
  tm.tm_hour = 13;
  EXPECT_EQ(TimeStamp(&tm).GetDateValue(), 20261212u);
  EXPECT_EQ(TimeStamp(&tm).GetTimeValue(), 130000000u);
  const TimeStamp bad(static_cast<const SYSTEMTIME*>(nullptr));
  EXPECT_TRUE(bad.IsZero());
  EXPECT_NE(LastTraceLine().find("ASSERTION FAILED in qx_systemtime"), std::string::npos);
  EXPECT_NE(LastTraceLine().find("lpTime"), std::string::npos);
}

TEST(TimeRange, GivesBothEnds) {
  const SYSTEMTIME s{2026, 1, 0, 1, 0, 0, 0, 0}, e{2026, 1, 0, 2, 0, 0, 0, 0};
  const TimeRange r(s, e);
  SYSTEMTIME a{}, b{};
  r.Get(&a, &b);
  EXPECT_EQ(a.wDay, 1);
  EXPECT_EQ(b.wDay, 2);
}

}  // namespace
}  // namespace pallux
