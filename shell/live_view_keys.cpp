/*
 * Maps held keys to PTZ mask bits and times the select key over wrapping millisecond ticks.
 * OnPress and OnRelease share the two stored ticks, and Clear resets both. Unsigned subtraction
 * keeps the time differences right across a wrap.
 */
#include "shell/live_view_keys.h"

namespace pallux {

namespace {
// A tick of 0 stands for "none"; a real tick of 0 is taken as 1.
uint32_t Tick(uint32_t now) { return now == 0 ? 1 : now; }
}  // namespace

// Digits are matched as characters; 0x25..0x28 are the left, up, right and down cursor keys.
uint32_t HeldMaskOfKey(uint32_t virtualKey) {
  switch (virtualKey) {
    case '1': return HELD_ZOOM_OUT;
    case '3': return HELD_ZOOM_IN;
    case '4': return HELD_FOCUS_NEAR;
    case '6': return HELD_FOCUS_FAR;
    case 0x25: return HELD_LEFT;
    case 0x26: return HELD_UP;
    case 0x27: return HELD_RIGHT;
    case 0x28: return HELD_DOWN;
    default: return 0;
  }
}

bool SelectKey::OnPress(uint32_t now) {
  now = Tick(now);
  // The first key-down only records the press; auto-repeats arrive as further calls.
  if (pressTick_ == 0) {
    pressTick_ = now;
    return false;
  }
  // Once a long hold has been reported, releaseTick_ stays set, so later repeats return false and
  // home is asked for only once.
  if (releaseTick_ != 0) return false;
  releaseTick_ = now;
  // The test is a strict "more than 2000 ms". With a press at 1000, a repeat at 2900 resets
  // releaseTick_ and returns false, while a repeat at 3500 keeps it and returns true.
  if (now - pressTick_ < SELECT_LONG_PRESS_MS + 1) {
    releaseTick_ = 0;
    return false;
  }
  return true;
}

bool SelectKey::OnTimer(uint32_t now) const {
  return pressTick_ != 0 && Tick(now) - pressTick_ > SELECT_LONG_PRESS_MS;
}

bool SelectKey::OnRelease(uint32_t now, uint32_t* zoomState) {
  bool focus = false;
  // The zoom state is read before it is promoted. A release that finds state 1 turns it into 2
  // without focusing, and only a later release under 1000 ms with state 2 focuses.
  if (pressTick_ != 0 && *zoomState == 2 && Tick(now) - pressTick_ < SELECT_SHORT_PRESS_MS) focus = true;
  if (*zoomState == 1) *zoomState = 2;
  Clear();
  return focus;
}

}  // namespace pallux
