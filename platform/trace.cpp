/*
 * Keeps one process-wide trace state behind a function-local static, created on first use; a
 * single mutex guards the sink, the open file and the last line.
 */
#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace pallux {
namespace {

constexpr size_t kMaxTraceChars = 1024;

struct TraceState {
  std::mutex mutex;
  TraceSinkKind kind = TraceSinkKind::None;
  FILE* file = nullptr;
  std::string last;
};

TraceState& State() {
  static TraceState state;
  return state;
}

void CloseFileLocked(TraceState& s) {
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

}  // namespace

bool SetTraceSink(const std::string& where) {
  TraceState& s = State();
  if (where == "-") {
    std::lock_guard lock(s.mutex);
    CloseFileLocked(s);
    s.kind = TraceSinkKind::Stderr;
    return true;
  }
  // The file is opened before the lock is taken, so a failed open leaves the current sink
  // untouched.
  FILE* f = std::fopen(where.c_str(), "a");
  if (!f) return false;
  std::lock_guard lock(s.mutex);
  CloseFileLocked(s);
  s.file = f;
  s.kind = TraceSinkKind::File;
  return true;
}

void SetTraceSinkNone() {
  TraceState& s = State();
  std::lock_guard lock(s.mutex);
  CloseFileLocked(s);
  s.kind = TraceSinkKind::None;
}

TraceSinkKind GetTraceSinkKind() {
  TraceState& s = State();
  std::lock_guard lock(s.mutex);
  return s.kind;
}

void Trace(const char* format, ...) {
  // vsnprintf cuts output to kMaxTraceChars characters and always terminates within this buffer.
  char line[kMaxTraceChars + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);

  TraceState& s = State();
  std::lock_guard lock(s.mutex);
  // Recorded before the sink check, so LastTraceLine works with no sink.
  s.last = line;
  if (s.kind == TraceSinkKind::Stderr) {
    std::fputs(line, stderr);
  } else if (s.kind == TraceSinkKind::File && s.file) {
    std::fputs(line, s.file);
    // Flushed after each line, so every line written has been handed to the system even if the
    // process dies.
    std::fflush(s.file);
  }
}

std::string LastTraceLine() {
  TraceState& s = State();
  std::lock_guard lock(s.mutex);
  return s.last;
}

}  // namespace pallux
