// Time: a wrapping millisecond tick count, sleeping, and the 16-byte
// SYSTEMTIME / 8-byte FILETIME records with their conversions.
#pragma once

#include <cstdint>
#include <ctime>

namespace pallux {

// Eight unsigned 16-bit fields, 16 bytes, in the recorder's order.
struct SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;      // 1-12
  uint16_t wDayOfWeek;  // 0 = Sunday
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// 100-ns intervals since 1601-01-01, split in two little-endian words.
struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

// Milliseconds since an arbitrary start; wraps after about 49.7 days, so
// compare ticks only by unsigned difference: (now - then) >= wait.
uint32_t GetTickCount();
// Milliseconds elapsed from `since` to now, correct across the wrap.
inline uint32_t TicksSince(uint32_t since) { return GetTickCount() - since; }

void Sleep(uint32_t milliseconds);

void GetLocalTime(SYSTEMTIME* out);
void GetSystemTime(SYSTEMTIME* out);  // UTC

// Both return false for a record that names no valid time.
bool SystemTimeToFileTime(const SYSTEMTIME& in, FILETIME* out);
bool FileTimeToSystemTime(const FILETIME& in, SYSTEMTIME* out);
// Between UTC and local time, through the C library's time zone.
bool LocalFileTimeToFileTime(const FILETIME& local, FILETIME* utc);
bool FileTimeToLocalFileTime(const FILETIME& utc, FILETIME* local);

// Broken-down local time of a POSIX time value.
SYSTEMTIME SystemTimeFromTm(const std::tm& tm);

}  // namespace pallux
