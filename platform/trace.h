// Trace output: a printf-like helper and where its lines go.
//
// Nothing in the system depends on trace output; it is for people reading a
// log. By default lines go nowhere; `--trace FILE|-` sends them to a file or
// to stderr. Any thread may call Trace().
#pragma once

#include <string>

namespace pallux {

enum class TraceSinkKind { None, Stderr, File };

// Chooses the sink. "-" means stderr, any other text a file opened for
// appending. Returns false (and keeps the old sink) when the file cannot be
// opened.
bool SetTraceSink(const std::string& where);
void SetTraceSinkNone();
TraceSinkKind GetTraceSinkKind();

// Formats at most 1024 characters (longer output is cut) and writes them to
// the sink as they stand; callers end their lines with "\n".
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The last line written (also with no sink); lets tests see what was traced.
std::string LastTraceLine();

}  // namespace pallux

// A programming error: traces "*** ASSERTION FAILED in UNIT line N: EXPR\n"
// and yields false so that the caller skips the operation.
#define PALLUX_CHECK(unit, expr) \
  ((expr) ? true : (::pallux::Trace("*** ASSERTION FAILED in %s line %d: %s\n", unit, __LINE__, #expr), false))
