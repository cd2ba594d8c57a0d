// DIBs and device contexts: fills, frames, lines and stretch copies. Text is
// in draw_text.cpp. Every write goes through a clipped pixel loop, so no
// argument can make an operation write outside its target.
#include "platform/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/draw_target.h"
#include "platform/font_internal.h"
#include "platform/window_internal.h"

namespace pallux {

namespace {
// At the largest side, a row is 24576 bytes and the buffer is 24576 × 8192 bytes.
constexpr int kMaxDibSide = 8192;
}

// Fixed colours; unknown indices give CLR_INVALID.
COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(212, 212, 212);
    case COLOR_HIGHLIGHT: return RGB(0, 84, 166);
    default: return CLR_INVALID;
  }
}

// ---- Dib ----

Dib::Dib(int width, int height)
    : width_(width), height_(height), stride_((width * 3 + 3) & ~3),
      bits_(static_cast<size_t>(stride_) * height, 0) {}

// Rows are padded to 4 bytes, so width 5 (15 bytes) gets a stride of (15 + 3) & ~3 = 16.
std::unique_ptr<Dib> Dib::Create(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxDibSide || height > kMaxDibSide) return nullptr;
  return std::unique_ptr<Dib>(new Dib(width, height));
}

COLORREF Dib::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  // Bottom-up storage flips the row: with height 10, y = 0 is row 9 in memory. Bytes are stored B,
  // G, R, hence p[2] is red.
  const uint8_t* p = bits_.data() + static_cast<size_t>(height_ - 1 - y) * stride_ + static_cast<size_t>(x) * 3;
  return RGB(p[2], p[1], p[0]);
}

// Surface rows are packed at width × 3 bytes with no padding. Negative sizes become 0. The new
// buffer is filled with `fill`, then the overlapping top-left block is copied row by row. For
// example, 4×3 to 2×5 keeps 2 pixels of each of the 3 old rows, and rows 3 and 4 are fill.
void Surface::Resize(int newWidth, int newHeight, COLORREF fill) {
  newWidth = std::max(newWidth, 0);
  newHeight = std::max(newHeight, 0);
  std::vector<uint8_t> next(static_cast<size_t>(newWidth) * newHeight * 3);
  for (size_t i = 0; i + 2 < next.size(); i += 3) {
    next[i] = GetBValue(fill);
    next[i + 1] = GetGValue(fill);
    next[i + 2] = GetRValue(fill);
  }
  int copyW = std::min(width, newWidth);
  int copyH = std::min(height, newHeight);
  for (int y = 0; y < copyH; ++y) {
    std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width * 3, copyW * 3,
                next.begin() + static_cast<ptrdiff_t>(y) * newWidth * 3);
  }
  pixels = std::move(next);
  width = newWidth;
  height = newHeight;
}

// ---- Target ----

detail::Target::Target(const Dc::State& state) {
  // A window surface stays locked for the Target's whole life and is top-down. A Dib is not locked
  // and is viewed bottom-up. With neither, the view stays empty and Valid() is false.
  if (state.surface) {
    surface = state.surface.get();
    lock = std::unique_lock(surface->mutex);
    view = {surface->pixels.data(), surface->width, surface->height, surface->width * 3, false};
  } else if (state.dib) {
    view = {state.dib->Bits(), state.dib->Width(), state.dib->Height(), state.dib->Stride(), true};
  }
}

detail::Target::~Target() {
  // Only a window surface that was actually written asks for a screen refresh.
  if (surface && surface->isWindow && wrote) detail::MarkScreenDirty();
}

void detail::Target::Blend(int x, int y, COLORREF color, uint8_t alpha) {
  if (alpha == 0 || !view.Contains(x, y)) return;
  uint8_t* p = view.At(x, y);
  const uint8_t src[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  // Rounded blend: alpha 255 gives the source exactly, since (s × 255 + 127) / 255 = s. Background
  // 0 and source 255 at alpha 128 give (32640 + 127) / 255 = 128.
  for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>((p[i] * (255 - alpha) + src[i] * alpha + 127) / 255);
  wrote = true;
}

bool detail::Target::Fill(RECT rect, COLORREF color) {
  if (!Valid()) return false;
  // Corners are ordered, then clipped. For example, {10, 5, −3, 20} on an 8-wide view gives left 0
  // and right 8. An empty result still returns true but leaves wrote unset.
  int left = std::max(0, std::min(rect.left, rect.right));
  int right = std::min(view.width, std::max(rect.left, rect.right));
  int top = std::max(0, std::min(rect.top, rect.bottom));
  int bottom = std::min(view.height, std::max(rect.top, rect.bottom));
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = view.At(left, y);
    for (int x = left; x < right; ++x, p += 3) {
      p[0] = GetBValue(color);
      p[1] = GetGValue(color);
      p[2] = GetRValue(color);
    }
  }
  if (right > left && bottom > top) wrote = true;
  return true;
}

// ---- Dc ----

Dc::Dc(std::shared_ptr<Surface> surface) : state_(std::make_unique<State>()) {
  state_->surface = std::move(surface);
}

Dc::~Dc() = default;

std::unique_ptr<Dc> Dc::CreateCompatible() {
  auto dc = std::unique_ptr<Dc>(new Dc(nullptr));
  dc->state_->memory = true;
  return dc;
}

Dib* Dc::SelectBitmap(Dib* dib) {
  if (!state_->memory) return nullptr;
  Dib* previous = state_->dib;
  state_->dib = dib;
  return previous;
}

FontPtr Dc::SelectFont(FontPtr font) {
  FontPtr previous = state_->font;
  state_->font = std::move(font);
  return previous;
}

// The high byte is dropped, so CLR_INVALID becomes white.
COLORREF Dc::SetTextColor(COLORREF color) { return std::exchange(state_->textColor, color & 0xFFFFFF); }
COLORREF Dc::SetBkColor(COLORREF color) { return std::exchange(state_->bkColor, color & 0xFFFFFF); }
COLORREF Dc::SetPenColor(COLORREF color) { return std::exchange(state_->penColor, color & 0xFFFFFF); }
int Dc::SetBkMode(int mode) {
  // An unknown mode returns 0 and leaves the mode unchanged.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(state_->bkMode, mode);
}

int Dc::Width() const {
  // Building a Target locks a window surface just to read its size. A context without a target
  // reads 0.
  detail::Target target(*state_);
  return target.view.width;
}

int Dc::Height() const {
  detail::Target target(*state_);
  return target.view.height;
}

bool Dc::FillRect(const RECT& rect, COLORREF color) {
  detail::Target target(*state_);
  return target.Fill(rect, color);
}

bool Dc::FrameRect(const RECT& r, int thickness) {
  detail::Target target(*state_);
  if (!target.Valid()) return false;
  // A thickness below 1 counts as 1.
  int t = std::max(1, thickness);
  COLORREF c = state_->penColor;
  // Four strips, each clamped inside the rectangle so a thick frame never reaches past it. The
  // corners are filled twice. For {0, 0, 10, 10} with t = 2: rows 0–1, rows 8–9, columns 0–1 and
  // columns 8–9.
  target.Fill({r.left, r.top, r.right, std::min(r.bottom, r.top + t)}, c);
  target.Fill({r.left, std::max(r.top, r.bottom - t), r.right, r.bottom}, c);
  target.Fill({r.left, r.top, std::min(r.right, r.left + t), r.bottom}, c);
  target.Fill({std::max(r.left, r.right - t), r.top, r.right, r.bottom}, c);
  return true;
}

void Dc::MoveTo(int x, int y) { state_->position = {x, y}; }

bool Dc::LineTo(int x, int y) {
  detail::Target target(*state_);
  POINT from = state_->position;
  // The position moves even when there is no target to draw on.
  state_->position = {x, y};
  if (!target.Valid()) return false;
  // A line of `steps` points from `from`, the end point excluded. Only the
  // stretch of steps that can fall inside the target is walked, so a line
  // from far outside costs no more than one across the target.
  const int64_t x0 = from.x, y0 = from.y;
  const int64_t dx = static_cast<int64_t>(x) - x0, dy = static_cast<int64_t>(y) - y0;
  // Steps is the longer axis. For example, (0,0) to (5,2) gives 5 steps and the points (0,0),
  // (1,0), (2,1), (3,1), (4,2), since y = llround(0.4 i).
  const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return true;
  double lo = 0, hi = static_cast<double>(steps);
  // For one axis, narrows [lo, hi] to the step range where that coordinate lies within −1..size. A
  // zero delta outside the target sets hi to −1, leaving nothing to draw.
  auto limit = [&](int64_t start, int64_t delta, int size) {
    if (delta == 0) {
      if (start < 0 || start >= size) hi = -1;
      return;
    }
    double a = (-1.0 - static_cast<double>(start)) * steps / static_cast<double>(delta);
    double b = (static_cast<double>(size) - static_cast<double>(start)) * steps / static_cast<double>(delta);
    lo = std::max(lo, std::min(a, b));
    hi = std::min(hi, std::max(a, b));
  };
  limit(x0, dx, target.view.width);
  limit(y0, dy, target.view.height);
  if (hi < lo) return true;
  // One step of margin below and two above absorb the truncation; each pixel is still
  // clip-checked.
  const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(lo) - 1);
  const int64_t last = std::min<int64_t>(steps, static_cast<int64_t>(hi) + 2);
  for (int64_t i = first; i < last; ++i) {
    // In doubles: the products of far-off coordinates do not fit 64 bits.
    const double t = static_cast<double>(i) / static_cast<double>(steps);
    int64_t px = x0 + std::llround(static_cast<double>(dx) * t);
    int64_t py = y0 + std::llround(static_cast<double>(dy) * t);
    if (px >= 0 && py >= 0 && px < target.view.width && py < target.view.height) {
      target.Blend(static_cast<int>(px), static_cast<int>(py), state_->penColor, 255);
    }
  }
  return true;
}

COLORREF Dc::GetPixel(int x, int y) const {
  detail::Target target(*state_);
  if (!target.Valid() || !target.view.Contains(x, y)) return CLR_INVALID;
  const uint8_t* p = target.view.At(x, y);
  return RGB(p[2], p[1], p[0]);
}

namespace {

// Source pixels copied aside, so that reading a window while drawing into
// it (or into another window) never holds two locks.
struct SourceCopy {
  detail::PixelView view;
  std::vector<uint8_t> owned;
};

bool CopySource(const detail::PixelView& from, SourceCopy* out) {
  // Copies the whole buffer, stride × height bytes, and always succeeds.
  out->owned.assign(from.bits, from.bits + static_cast<size_t>(from.stride) * from.height);
  out->view = from;
  out->view.bits = out->owned.data();
  return true;
}

bool Stretch(detail::Target& target, int x, int y, int width, int height, const detail::PixelView& src, int sx,
             int sy, int sw, int sh) {
  // False for a missing target or source bits, a non-positive source size, or a zero destination
  // size.
  if (!target.Valid() || !src.bits || sw <= 0 || sh <= 0 || width == 0 || height == 0) return false;
  const bool mirrorX = width < 0;
  const bool mirrorY = height < 0;
  const int64_t dw = std::llabs(static_cast<int64_t>(width));
  const int64_t dh = std::llabs(static_cast<int64_t>(height));
  // With a negative width, x is the right edge: x = 10 and width −4 cover columns 6..9, and k runs
  // backwards.
  const int64_t left = mirrorX ? static_cast<int64_t>(x) + width : x;
  const int64_t top = mirrorY ? static_cast<int64_t>(y) + height : y;
  // Only the destination columns and rows inside the target are visited.
  const int64_t i0 = std::max<int64_t>(0, -left);
  const int64_t i1 = std::min<int64_t>(dw, target.view.width - left);
  const int64_t j0 = std::max<int64_t>(0, -top);
  const int64_t j1 = std::min<int64_t>(dh, target.view.height - top);
  if (i0 >= i1 || j0 >= j1) return true;
  std::vector<int> columns(static_cast<size_t>(i1 - i0));
  for (int64_t i = i0; i < i1; ++i) {
    int64_t k = mirrorX ? dw - 1 - i : i;
    // Samples at pixel centres: sx + (2k + 1) × sw / (2 dw). With sw = 3 and dw = 6, k = 0..5 maps
    // to 0, 0, 1, 1, 2, 2.
    columns[static_cast<size_t>(i - i0)] = static_cast<int>(sx + ((2 * k + 1) * sw) / (2 * dw));
  }
  for (int64_t j = j0; j < j1; ++j) {
    int64_t k = mirrorY ? dh - 1 - j : j;
    int64_t srcY = sy + ((2 * k + 1) * sh) / (2 * dh);
    // Source pixels outside the source leave the destination pixel untouched.
    if (srcY < 0 || srcY >= src.height) continue;
    const int ty = static_cast<int>(top + j);
    uint8_t* dst = target.view.At(static_cast<int>(left + i0), ty);
    for (int64_t i = i0; i < i1; ++i, dst += 3) {
      int srcX = columns[static_cast<size_t>(i - i0)];
      if (srcX < 0 || srcX >= src.width) continue;
      const uint8_t* p = src.At(srcX, static_cast<int>(srcY));
      dst[0] = p[0];
      dst[1] = p[1];
      dst[2] = p[2];
    }
  }
  // Set even when every source pixel was skipped.
  target.wrote = true;
  return true;
}

}  // namespace

bool Dc::StretchBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, int sw, int sh) {
  SourceCopy copy;
  {
    detail::Target src(*source.state_);
    if (!src.Valid()) return false;
    if (src.surface) {
      CopySource(src.view, &copy);
    } else {
      copy.view = src.view;
    }
  }
  detail::Target target(*state_);
  return Stretch(target, x, y, width, height, copy.view, sx, sy, sw, sh);
}

bool Dc::BitBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy) {
  // A 1:1 copy with source size equal to destination size.
  return StretchBlt(x, y, width, height, source, sx, sy, width, height);
}

bool Dc::StretchDib(int x, int y, int width, int height, const Dib& source, int sx, int sy, int sw, int sh) {
  // The const_cast only fits the view type; Stretch only reads the source.
  detail::PixelView view{const_cast<uint8_t*>(source.Bits()), source.Width(), source.Height(), source.Stride(), true};
  detail::Target target(*state_);
  return Stretch(target, x, y, width, height, view, sx, sy, sw, sh);
}

std::unique_ptr<Dc> GetDC(HWND hwnd) {
  auto wnd = detail::Lookup(hwnd);
  if (!wnd || !wnd->surface) return nullptr;
  // The context shares the surface, keeping its pixels alive as long as the Dc.
  return std::make_unique<Dc>(wnd->surface);
}

}  // namespace pallux
