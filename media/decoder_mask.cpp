// Loading, scaling and drawing the privacy mask.
#include "media/decoder_mask.h"

#include <algorithm>
#include <cstring>

namespace pallux::media {
namespace {

constexpr size_t kCountOffset = 8;
constexpr size_t kRectsOffset = 32;
constexpr size_t kRectBytes = 16;
constexpr size_t kBlockBytes = 10240;

// Read byte by byte in little-endian order, so p needs no alignment.
int32_t SignedWord(const uint8_t* p) {
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(u);
}

// Truncates toward zero and keeps the result within int32 (a hostile
// coordinate times a scale above 1 would not fit).
int32_t Scale(int32_t v, float scale) {
  const float scaled = static_cast<float>(v) * scale;
  // 2147483520 is the largest float below 2^31. Converting a float at or beyond the int32 range is
  // undefined, so such values saturate first.
  if (scaled >= 2147483520.0f) return INT32_MAX;
  if (scaled <= -2147483520.0f) return INT32_MIN;
  return static_cast<int32_t>(scaled);
}

bool OneOf(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace

// Example: a 720-wide picture gives 2.0, so grid x 90 lands on pixel 180.
float MaskScaleX(int width) { return static_cast<float>(width) / 360.0f; }

float MaskScaleY(int width, int height) {
  float scale = static_cast<float>(height) / 240.0f;
  // 625-line pictures: the recorder's grid has 288 rows there. CIF (352)
  // belongs with the other 625-line widths.
  if (OneOf(height, {576, 288, 144, 240}) && OneOf(width, {720, 360, 352, 180, 176, 320}))
    scale *= 240.0f / 288.0f;
  return scale;
}

void PrivacyMask::Load(const uint8_t* block, size_t length, int width, int height) {
  length = std::min(length, kBlockBytes);
  // The old rectangles are cleared even when the new block is too short to hold any, so a short
  // block empties the mask.
  rects_.clear();
  if (length < kRectsOffset) return;
  // A negative count becomes a large unsigned value that held then bounds. For example, length 64
  // holds (64 - 32) / 16 = 2 rectangles whatever the count says.
  const uint32_t count = static_cast<uint32_t>(SignedWord(block + kCountOffset));
  const size_t held = (length - kRectsOffset) / kRectBytes;
  const size_t n = std::min<size_t>(count, held);
  const float sx = MaskScaleX(width);
  const float sy = MaskScaleY(width, height);
  rects_.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* r = block + kRectsOffset + i * kRectBytes;
    rects_.push_back({Scale(SignedWord(r), sx), Scale(SignedWord(r + 4), sy), Scale(SignedWord(r + 8), sx),
                      Scale(SignedWord(r + 12), sy)});
  }
}

void PrivacyMask::Flip(int height) {
  for (auto& r : rects_) {
    // int64 keeps height minus an extreme coordinate from overflowing before the clamp. For
    // example, height 480 with top 10 and bottom 50 gives top 430 and bottom 470.
    const int64_t top = static_cast<int64_t>(height) - r.bottom;
    const int64_t bottom = static_cast<int64_t>(height) - r.top;
    r.top = static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX));
    r.bottom = static_cast<int32_t>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX));
  }
}

void PrivacyMask::BlackOut(uint8_t* picture, int width, int height) const {
  if (picture == nullptr || width <= 0 || height <= 0) return;
  // Rows are taken as tightly packed, with no padding between them.
  const size_t pitch = static_cast<size_t>(width) * 3;
  for (const auto& r : rects_) {
    const int left = std::max(r.left, 0);
    const int right = std::min(r.right, width);
    const int top = std::max(r.top, 0);
    const int bottom = std::min(r.bottom, height);
    // Rectangles lying wholly outside the picture, or empty after clipping, are skipped.
    if (left >= right || top >= bottom) continue;
    for (int y = top; y < bottom; ++y)
      std::memset(picture + static_cast<size_t>(y) * pitch + static_cast<size_t>(left) * 3, 0,
                  static_cast<size_t>(right - left) * 3);
  }
}

}  // namespace pallux::media
