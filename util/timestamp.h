// TimeStamp: one SYSTEMTIME with the conversions recordings are addressed by:
// digit strings (YYYYMMDD, HHMMSSmmm, YYYYMMDDHHMMSSmmm) and packed decimal
// integers (date YYYYMMDD, time HHMMSSmmm). TimeRange: a start and an end.
//
// The day-of-week field is carried but never set by a conversion and never
// compared. Null pointers are programming errors: traced as
// "*** ASSERTION FAILED in qx_systemtime ..." and the operation is skipped.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/time.h"
#include "util/ctext.h"

namespace pallux {

class TimeStamp {
 public:
  TimeStamp();
  explicit TimeStamp(const std::tm* lpTime);
  explicit TimeStamp(const SYSTEMTIME* lpTime);
  explicit TimeStamp(const TimeStamp* lpTime);
  TimeStamp(const TimeStamp& other);
  // 8, 9 or 17 digits; any other length gives all zeros.
  explicit TimeStamp(const CText& digits);
  virtual ~TimeStamp();

  TimeStamp& operator=(const SYSTEMTIME& st);
  TimeStamp& operator=(const TimeStamp& other);

  // Into a caller's record: 9 digits fill the time of day only; 8 or 17 the
  // date (and for 17 the time too); other lengths leave it untouched.
  static void ParseInto(const CText& digits, SYSTEMTIME* st);

  // "%02d%02d%02d%03d", "%04d%02d%02d", and both: into `out`.
  void FormatTime(CText& out) const;
  void FormatDate(CText& out) const;
  void FormatDateTime(CText& out) const;
  static void FormatTime(const SYSTEMTIME& st, CText& out);
  static void FormatDate(const SYSTEMTIME& st, CText& out);

  // hour*10000000 + minute*100000 + second*1000 + ms, and year*10000 + month*100 + day.
  uint32_t GetTimeValue() const;
  uint32_t GetDateValue() const;

  int Compare(const TimeStamp& other) const;  // <0, 0, >0 over the seven fields
  bool operator==(const TimeStamp& o) const { return Compare(o) == 0; }
  bool operator!=(const TimeStamp& o) const { return Compare(o) != 0; }
  bool operator<(const TimeStamp& o) const { return Compare(o) < 0; }
  bool operator<=(const TimeStamp& o) const { return Compare(o) <= 0; }
  bool operator>(const TimeStamp& o) const { return Compare(o) > 0; }
  bool operator>=(const TimeStamp& o) const { return Compare(o) >= 0; }
  bool operator==(const SYSTEMTIME& o) const { return Compare(TimeStamp(&o)) == 0; }
  bool operator<(const SYSTEMTIME& o) const { return Compare(TimeStamp(&o)) < 0; }
  bool operator>(const SYSTEMTIME& o) const { return Compare(TimeStamp(&o)) > 0; }
  bool operator==(const CText& digits) const { return Compare(TimeStamp(digits)) == 0; }
  bool operator<(const CText& digits) const { return Compare(TimeStamp(digits)) < 0; }
  bool operator>(const CText& digits) const { return Compare(TimeStamp(digits)) > 0; }

  void Clear();
  bool IsZero() const;
  void CopyTo(SYSTEMTIME* out) const;
  const SYSTEMTIME& Get() const { return m_Time; }

 private:
  SYSTEMTIME m_Time;
};

class TimeRange {
 public:
  TimeRange() = default;
  TimeRange(const SYSTEMTIME& start, const SYSTEMTIME& end) : m_Start(&start), m_End(&end) {}
  TimeRange(const TimeStamp& start, const TimeStamp& end) : m_Start(start), m_End(end) {}
  virtual ~TimeRange() = default;

  void Get(SYSTEMTIME* start, SYSTEMTIME* end) const;
  const TimeStamp& Start() const { return m_Start; }
  const TimeStamp& End() const { return m_End; }

 private:
  TimeStamp m_Start;
  TimeStamp m_End;
};

}  // namespace pallux
