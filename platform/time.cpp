/*
 * Provides Windows-style time records on POSIX. FILETIME values are converted through 100-ns ticks
 * offset from the Unix epoch, civil dates through day counts from 1970-01-01, and local time
 * through the C library's localtime_r and mktime. The tick count comes from the steady clock, so
 * it does not jump when the wall clock is set.
 */
#include "platform/time.h"

#include <chrono>
#include <thread>

namespace pallux {
namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDelta = 116444736000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

int64_t FileTimeValue(const FILETIME& ft) {
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME MakeFileTime(int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  return FILETIME{static_cast<uint32_t>(u & 0xFFFFFFFFu), static_cast<uint32_t>(u >> 32)};
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March so that the leap day falls last. Worked example: 1970-01-01
  // gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int* y, unsigned* m, unsigned* d) {
  z += 719468;
  // The inverse of DaysFromCivil. The era division rounds down for negative z, so doe stays within
  // 0..146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March (0 is March, 10 is January), so January and February belong to the
  // next calendar year, hence the year adjustment below.
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int>(yy + (*m <= 2));
}

bool IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(unsigned y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexes with m - 1, so m must be 1..12; SystemTimeToFileTime tests the month before it calls
  // here.
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

SYSTEMTIME FromUnixMillis(int64_t ms, bool local) {
  // Truncates to whole seconds; the remainder becomes wMilliseconds.
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  if (local) {
    localtime_r(&secs, &tm);
  } else {
    gmtime_r(&secs, &tm);
  }
  SYSTEMTIME st = SystemTimeFromTm(tm);
  st.wMilliseconds = static_cast<uint16_t>(ms % 1000);
  return st;
}

int64_t NowUnixMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

uint32_t GetTickCount() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // Keeps only the low 32 bits of the steady clock's milliseconds, which is where the wrap comes
  // from.
  return static_cast<uint32_t>(ms);
}

void Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void GetLocalTime(SYSTEMTIME* out) { *out = FromUnixMillis(NowUnixMillis(), true); }

void GetSystemTime(SYSTEMTIME* out) { *out = FromUnixMillis(NowUnixMillis(), false); }

SYSTEMTIME SystemTimeFromTm(const std::tm& tm) {
  SYSTEMTIME st{};
  st.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
  st.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
  st.wDay = static_cast<uint16_t>(tm.tm_mday);
  st.wHour = static_cast<uint16_t>(tm.tm_hour);
  st.wMinute = static_cast<uint16_t>(tm.tm_min);
  st.wSecond = static_cast<uint16_t>(tm.tm_sec);
  st.wMilliseconds = 0;
  return st;
}

bool SystemTimeToFileTime(const SYSTEMTIME& in, FILETIME* out) {
  // Years 1601..30827 and a real day of the month (29 February only in leap years); wDayOfWeek is
  // neither checked nor used.
  if (in.wYear < 1601 || in.wYear > 30827 || in.wMonth < 1 || in.wMonth > 12 || in.wDay < 1 ||
      in.wDay > DaysInMonth(in.wYear, in.wMonth) || in.wHour > 23 || in.wMinute > 59 || in.wSecond > 59 ||
      in.wMilliseconds > 999) {
    return false;
  }
  const int64_t days = DaysFromCivil(in.wYear, in.wMonth, in.wDay);
  // Seconds since 1970 become 100-ns ticks, each millisecond adds 10000 ticks, and the epoch delta
  // moves the origin to 1601.
  const int64_t secs = days * 86400 + in.wHour * 3600 + in.wMinute * 60 + in.wSecond;
  *out = MakeFileTime(secs * kTicksPerSecond + in.wMilliseconds * 10000LL + kEpochDelta);
  return true;
}

bool FileTimeToSystemTime(const FILETIME& in, SYSTEMTIME* out) {
  const int64_t v = FileTimeValue(in);
  // A value with the top bit set reads as negative and is refused.
  if (v < 0) return false;
  const int64_t unixTicks = v - kEpochDelta;
  int64_t secs = unixTicks / kTicksPerSecond;
  int64_t rem = unixTicks % kTicksPerSecond;
  // Floors toward earlier time for instants before 1970. For example, kEpochDelta - 1 gives
  // unixTicks -1, so secs -1 and rem 9999999, then days -1 and sod 86399, i.e. 1969-12-31
  // 23:59:59.999.
  if (rem < 0) {
    rem += kTicksPerSecond;
    secs -= 1;
  }
  int64_t days = secs / 86400;
  int64_t sod = secs % 86400;
  if (sod < 0) {
    sod += 86400;
    days -= 1;
  }
  int y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  SYSTEMTIME st{};
  st.wYear = static_cast<uint16_t>(y);
  st.wMonth = static_cast<uint16_t>(m);
  st.wDay = static_cast<uint16_t>(d);
  // For days -1, -1 % 7 is -1 and (-1 + 11) % 7 is 3, Wednesday; adding 11 keeps the remainder
  // non-negative for dates before 1970.
  st.wDayOfWeek = static_cast<uint16_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  st.wHour = static_cast<uint16_t>(sod / 3600);
  st.wMinute = static_cast<uint16_t>(sod / 60 % 60);
  st.wSecond = static_cast<uint16_t>(sod % 60);
  st.wMilliseconds = static_cast<uint16_t>(rem / 10000);
  *out = st;
  return true;
}

bool FileTimeToLocalFileTime(const FILETIME& utc, FILETIME* local) {
  const int64_t v = FileTimeValue(utc);
  // The offset in force at that UTC instant, taken from localtime_r's tm_gmtoff in seconds east of
  // UTC, is added below.
  const std::time_t secs = static_cast<std::time_t>((v - kEpochDelta) / kTicksPerSecond);
  std::tm tm{};
  if (!localtime_r(&secs, &tm)) return false;
  *local = MakeFileTime(v + static_cast<int64_t>(tm.tm_gmtoff) * kTicksPerSecond);
  return true;
}

bool LocalFileTimeToFileTime(const FILETIME& local, FILETIME* utc) {
  const int64_t v = FileTimeValue(local);
  // The offset in force at the local time, found through mktime.
  SYSTEMTIME st;
  if (!FileTimeToSystemTime(local, &st)) return false;
  std::tm tm{};
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_hour = st.wHour;
  tm.tm_min = st.wMinute;
  tm.tm_sec = st.wSecond;
  // A tm_isdst of -1 lets mktime decide whether daylight saving applies at that local time; mktime
  // also fills tm_gmtoff. At an offset of +7200 s, local 12:00 becomes 10:00 UTC.
  tm.tm_isdst = -1;
  if (std::mktime(&tm) == static_cast<std::time_t>(-1)) return false;
  *utc = MakeFileTime(v - static_cast<int64_t>(tm.tm_gmtoff) * kTicksPerSecond);
  return true;
}

}  // namespace pallux
