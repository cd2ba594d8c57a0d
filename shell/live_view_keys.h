// The live view's keys: which PTZ bit a held key asks for, and the select
// key's long press (home) and short release (zoom). Pure state machines over
// tick counts, so the timing rules can be tested without waiting.
#pragma once

#include <cstdint>

namespace pallux {

// Held-key mask bits served by the PTZ thread.
constexpr uint32_t HELD_ZOOM_OUT = 1;
constexpr uint32_t HELD_ZOOM_IN = 2;
constexpr uint32_t HELD_FOCUS_NEAR = 4;
constexpr uint32_t HELD_FOCUS_FAR = 8;
constexpr uint32_t HELD_UP = 16;
constexpr uint32_t HELD_DOWN = 32;
constexpr uint32_t HELD_HOME = 64;
constexpr uint32_t HELD_LEFT = 128;
constexpr uint32_t HELD_RIGHT = 256;

// The mask a key press sets (digits 1, 3, 4, 6 and the cursor keys); 0 for
// keys that set none.
uint32_t HeldMaskOfKey(uint32_t virtualKey);

constexpr uint32_t SELECT_LONG_PRESS_MS = 2000;   // held longer: home
constexpr uint32_t SELECT_SHORT_PRESS_MS = 1000;  // released sooner: zoom

// The select key. Ticks are milliseconds that wrap; 0 means none.
class SelectKey {
 public:
  // A key-down notice (the key repeats while held). True when the hold
  // has become long: the caller sets the home mask.
  bool OnPress(uint32_t now);
  // The periodic check while held; true when the hold is long.
  bool OnTimer(uint32_t now) const;
  // The key-up notice with the session's zoom state (UiZoomInOutFlag);
  // returns true when the caller should run FocusSet. *zoomState 1 becomes 2.
  bool OnRelease(uint32_t now, uint32_t* zoomState);
  // Cursor keys forget the select key.
  void Clear() { pressTick_ = releaseTick_ = 0; }
  uint32_t pressTick() const { return pressTick_; }

 private:
  uint32_t pressTick_ = 0;
  uint32_t releaseTick_ = 0;
};

}  // namespace pallux
