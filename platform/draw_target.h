// The pixels a device context draws into, and its drawing state. Internal
// to the drawing layer's source files.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/draw.h"

namespace pallux {

struct Dc::State {
  std::shared_ptr<Surface> surface;  // a window or the screen
  Dib* dib = nullptr;                // memory contexts: the selected Dib
  bool memory = false;
  FontPtr font;                      // nullptr: the default font
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF penColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  POINT position;
};

namespace detail {

struct PixelView {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  bool bottomUp = false;
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Callers check Contains (or clip) first.
  uint8_t* At(int x, int y) const {
    int row = bottomUp ? height - 1 - y : y;
    return bits + static_cast<ptrdiff_t>(row) * stride + static_cast<ptrdiff_t>(x) * 3;
  }
};

// The target of one operation, locked for its duration when it is a
// window or the screen.
struct Target {
  explicit Target(const Dc::State& state);
  ~Target();
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  bool Valid() const { return view.bits != nullptr && view.width > 0 && view.height > 0; }
  // Mixes `color` into the pixel with coverage `alpha`; clipped.
  void Blend(int x, int y, COLORREF color, uint8_t alpha);
  // Fills the rectangle (either corner order), clipped. False without target.
  bool Fill(RECT rect, COLORREF color);

  Surface* surface = nullptr;
  std::unique_lock<std::mutex> lock;
  PixelView view;
  bool wrote = false;
};

}  // namespace detail
}  // namespace pallux
