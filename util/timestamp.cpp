/*
 * Implements TimeStamp over one SYSTEMTIME and its conversion to and from fixed-width digit
 * strings: 8 digits are YYYYMMDD, 9 are HHMMSSmmm, and 17 are the two joined. Each field is parsed
 * with atoi on a Mid slice, so a field of non-digits reads as 0, and any other length leaves all
 * fields zero. Formatting sizes the target CText through GetBuffer and writes with snprintf
 * bounded by its capacity. Compare orders the fields from year down to milliseconds.
 */
#include "util/timestamp.h"

#include <cstdio>
#include <cstdlib>

#include "platform/trace.h"

namespace pallux {
namespace {

constexpr const char* kUnit = "qx_systemtime";

uint16_t Field(const CText& digits, int start, int count) {
  return static_cast<uint16_t>(std::atoi(digits.Mid(start, count).c_str()));
}

// Sizes the target (at least `size` bytes) and formats into it.
template <typename... Args>
void FormatInto(CText& out, int size, const char* format, Args... args) {
  char* lpBuf = out.GetBuffer(size);
  if (!PALLUX_CHECK(kUnit, lpBuf)) return;
  std::snprintf(lpBuf, static_cast<size_t>(out.GetBufSize()), format, args...);
}

}  // namespace

TimeStamp::TimeStamp() : m_Time{} {}

TimeStamp::TimeStamp(const std::tm* lpTime) : m_Time{} {
  if (!PALLUX_CHECK(kUnit, lpTime)) return;
  m_Time = SystemTimeFromTm(*lpTime);
  // wDayOfWeek is reset to 0, whatever SystemTimeFromTm produced.
  m_Time.wDayOfWeek = 0;
}

TimeStamp::TimeStamp(const SYSTEMTIME* lpTime) : m_Time{} {
  if (!PALLUX_CHECK(kUnit, lpTime)) return;
  m_Time = *lpTime;
}

TimeStamp::TimeStamp(const TimeStamp* lpTime) : m_Time{} {
  if (!PALLUX_CHECK(kUnit, lpTime)) return;
  m_Time = lpTime->m_Time;
}

TimeStamp::TimeStamp(const TimeStamp& other) = default;

TimeStamp::TimeStamp(const CText& digits) : m_Time{} {
  const int length = digits.GetLength();
  if (length == 8 || length == 17) {
    m_Time.wYear = Field(digits, 0, 4);
    m_Time.wMonth = Field(digits, 4, 2);
    m_Time.wDay = Field(digits, 6, 2);
  }
  // The time starts at offset 0 for 9 digits and at offset 8 for 17; e.g. with 17 digits, hour,
  // minute and second are digits 8-9, 10-11 and 12-13, and milliseconds are 14-16.
  const int timeAt = length == 9 ? 0 : length == 17 ? 8 : -1;
  if (timeAt >= 0) {
    m_Time.wHour = Field(digits, timeAt, 2);
    m_Time.wMinute = Field(digits, timeAt + 2, 2);
    m_Time.wSecond = Field(digits, timeAt + 4, 2);
    m_Time.wMilliseconds = Field(digits, timeAt + 6, 3);
  }
}

TimeStamp::~TimeStamp() = default;

TimeStamp& TimeStamp::operator=(const SYSTEMTIME& st) {
  if (&st != &m_Time) m_Time = st;
  return *this;
}

TimeStamp& TimeStamp::operator=(const TimeStamp& other) {
  if (&other != this) m_Time = other.m_Time;
  return *this;
}

void TimeStamp::ParseInto(const CText& digits, SYSTEMTIME* st) {
  if (!PALLUX_CHECK(kUnit, st)) return;
  const int length = digits.GetLength();
  // Other lengths leave *st untouched; 8 digits replace only the date fields and 9 only the time
  // fields, so the rest of *st is kept.
  if (length != 8 && length != 9 && length != 17) return;
  const TimeStamp parsed(digits);
  if (length != 9) {
    st->wYear = parsed.m_Time.wYear;
    st->wMonth = parsed.m_Time.wMonth;
    st->wDay = parsed.m_Time.wDay;
  }
  if (length != 8) {
    st->wHour = parsed.m_Time.wHour;
    st->wMinute = parsed.m_Time.wMinute;
    st->wSecond = parsed.m_Time.wSecond;
    st->wMilliseconds = parsed.m_Time.wMilliseconds;
  }
}

void TimeStamp::FormatTime(const SYSTEMTIME& st, CText& out) {
  // 12 bytes hold the 9 digits and the terminator; a value wider than its field makes the text
  // longer, and snprintf cuts it at the buffer size.
  FormatInto(out, 12, "%02d%02d%02d%03d", st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

void TimeStamp::FormatDate(const SYSTEMTIME& st, CText& out) {
  FormatInto(out, 12, "%04d%02d%02d", st.wYear, st.wMonth, st.wDay);
}

void TimeStamp::FormatTime(CText& out) const { FormatTime(m_Time, out); }
void TimeStamp::FormatDate(CText& out) const { FormatDate(m_Time, out); }

void TimeStamp::FormatDateTime(CText& out) const {
  // 20 bytes hold the 17 digits and the terminator.
  FormatInto(out, 20, "%04d%02d%02d%02d%02d%02d%03d", m_Time.wYear, m_Time.wMonth, m_Time.wDay, m_Time.wHour,
             m_Time.wMinute, m_Time.wSecond, m_Time.wMilliseconds);
}

uint32_t TimeStamp::GetTimeValue() const {
  // Packs HHMMSSmmm into one number: 12:34:56.789 gives 123456789.
  return m_Time.wHour * 10000000u + m_Time.wMinute * 100000u + m_Time.wSecond * 1000u + m_Time.wMilliseconds;
}

// Packs YYYYMMDD into one number: the year times 10000, plus the month times 100, plus the day.
uint32_t TimeStamp::GetDateValue() const { return m_Time.wYear * 10000u + m_Time.wMonth * 100u + m_Time.wDay; }

int TimeStamp::Compare(const TimeStamp& other) const {
  const uint16_t a[] = {m_Time.wYear, m_Time.wMonth, m_Time.wDay, m_Time.wHour,
                        m_Time.wMinute, m_Time.wSecond, m_Time.wMilliseconds};
  const SYSTEMTIME& o = other.m_Time;
  const uint16_t b[] = {o.wYear, o.wMonth, o.wDay, o.wHour, o.wMinute, o.wSecond, o.wMilliseconds};
  for (int i = 0; i < 7; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

void TimeStamp::Clear() { m_Time = SYSTEMTIME{}; }

// Compares against an all-zero stamp; wDayOfWeek is not among the compared fields, so it does not
// count.
bool TimeStamp::IsZero() const { return Compare(TimeStamp()) == 0; }

void TimeStamp::CopyTo(SYSTEMTIME* out) const {
  if (PALLUX_CHECK(kUnit, out)) *out = m_Time;
}

// A null target is reported through CopyTo's check and skipped, while the other one is still
// filled.
void TimeRange::Get(SYSTEMTIME* start, SYSTEMTIME* end) const {
  m_Start.CopyTo(start);
  m_End.CopyTo(end);
}

}  // namespace pallux
