/*
 * Tests the time helpers: 32-bit millisecond ticks compared by unsigned difference, conversion of
 * calendar fields to 100-nanosecond counts since 1601 and back, rejection of impossible dates, and
 * UTC to local conversion.
 */
#include "platform/time.h"

#include <gtest/gtest.h>

namespace pallux {
namespace {

TEST(Time, TickDifferencesSurviveTheWrap) {
  const uint32_t before = 0xFFFFFFF0u;
  const uint32_t after = 0x10u;  // 32 ms later, past the wrap
  // Unsigned subtraction is modulo 2^32, so 0x10 - 0xFFFFFFF0 is 0x20, which is 32.
  EXPECT_EQ(after - before, 32u);
  const uint32_t start = GetTickCount();
  Sleep(20);
  EXPECT_GE(TicksSince(start), 20u);
}

TEST(Time, FileTimeOfAKnownInstant) {
  // 1970-01-01 00:00:00 UTC is 116444736000000000 intervals after 1601.
  const SYSTEMTIME epoch{1970, 1, 0, 1, 0, 0, 0, 0};
  FILETIME ft{};
  ASSERT_TRUE(SystemTimeToFileTime(epoch, &ft));
  const uint64_t v = static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
  EXPECT_EQ(v, 116444736000000000ull);
}

TEST(Time, SystemTimeRoundTripsThroughFileTime) {
  // The weekday field is compared after the round trip too, so each case must carry its date's
  // real weekday; the last case is the zero point of the count.
  for (const SYSTEMTIME st : {SYSTEMTIME{2026, 12, 6, 12, 13, 30, 59, 999}, SYSTEMTIME{2024, 2, 4, 29, 0, 0, 0, 0},
                              SYSTEMTIME{1601, 1, 1, 1, 0, 0, 0, 0}}) {
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(st, &ft));
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(ft, &back));
    EXPECT_EQ(back.wYear, st.wYear);
    EXPECT_EQ(back.wMonth, st.wMonth);
    EXPECT_EQ(back.wDay, st.wDay);
    EXPECT_EQ(back.wDayOfWeek, st.wDayOfWeek);
    EXPECT_EQ(back.wHour, st.wHour);
    EXPECT_EQ(back.wMinute, st.wMinute);
    EXPECT_EQ(back.wSecond, st.wSecond);
    EXPECT_EQ(back.wMilliseconds, st.wMilliseconds);
  }
}

TEST(Time, InvalidDatesAreRefused) {
  FILETIME ft{};
  // 2023 is not a leap year, so February 29 is refused, as are month 13 and hour 24.
  EXPECT_FALSE(SystemTimeToFileTime(SYSTEMTIME{2023, 2, 0, 29, 0, 0, 0, 0}, &ft));
  EXPECT_FALSE(SystemTimeToFileTime(SYSTEMTIME{2023, 13, 0, 1, 0, 0, 0, 0}, &ft));
  EXPECT_FALSE(SystemTimeToFileTime(SYSTEMTIME{2023, 1, 0, 1, 24, 0, 0, 0}, &ft));
}

TEST(Time, LocalConversionsAreInverse) {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  FILETIME utc{}, local{}, back{};
  ASSERT_TRUE(SystemTimeToFileTime(now, &utc));
  ASSERT_TRUE(FileTimeToLocalFileTime(utc, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(local, &back));
  // Both 32-bit halves are compared, so the round trip must be exact to the interval.
  EXPECT_EQ(back.dwLowDateTime, utc.dwLowDateTime);
  EXPECT_EQ(back.dwHighDateTime, utc.dwHighDateTime);
}

}  // namespace
}  // namespace pallux
