// Sleeping in short steps while a thread's run flag stays 1, so that a stop
// request is seen within one step.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/time.h"

namespace pallux {

inline void SleepWhileFlag(const std::atomic<uint32_t>& flag, uint32_t ms, uint32_t stepMs) {
  const uint32_t start = GetTickCount();
  while (flag.load() == 1 && TicksSince(start) < ms) Sleep(stepMs);
}

}  // namespace pallux
