/*
 * Renders the synthetic BGR test pictures. RenderCamera fills the buffer with a vertical gradient
 * of the camera's colour, then draws a bar and a square whose positions come from the milliseconds
 * of the day. It then prints the name and a clock with DrawText. RenderMultiView renders each grid
 * cell into a scratch buffer and copies it row by row into place, while RotateClockwise and
 * FlipRows rearrange a finished picture. Nothing is kept between calls, so equal arguments give
 * equal bytes.
 */
#include "sim/dvr/test_picture.h"

#include <algorithm>
#include <cstdio>

#include "sim/dvr/bitmap_font.h"

namespace pallux::sim {
namespace {

// A saturated colour per camera, spread around the hue circle.
void CameraColour(int cameraIndex, uint8_t bgr[3]) {
  // Camera 1 gives hue 137, sector 2, f = 17 * 255 / 60 = 72, so r = 0, g = 255, b = 72.
  const int hue = (cameraIndex * 137) % 360;  // the golden angle: neighbours far apart
  const int sector = hue / 60;
  const int f = (hue % 60) * 255 / 60;
  int r = 0, g = 0, b = 0;
  switch (sector) {
    case 0: r = 255, g = f; break;
    case 1: r = 255 - f, g = 255; break;
    case 2: g = 255, b = f; break;
    case 3: g = 255 - f, b = 255; break;
    case 4: r = f, b = 255; break;
    default: r = 255, b = 255 - f; break;
  }
  // Keep away from pure black and white so that captions stand out.
  bgr[0] = static_cast<uint8_t>(40 + b * 170 / 255);
  // Each channel maps 0..255 onto 40..210; camera 1 ends as B 88, G 210, R 40.
  bgr[1] = static_cast<uint8_t>(40 + g * 170 / 255);
  bgr[2] = static_cast<uint8_t>(40 + r * 170 / 255);
}

uint32_t MillisecondsOfDay(const SYSTEMTIME& t) {
  // At most 86,399,999 ms in a day, so the sum fits in 32 bits.
  return ((t.wHour * 60u + t.wMinute) * 60u + t.wSecond) * 1000u + t.wMilliseconds;
}

void FillRect(std::vector<uint8_t>* pic, int width, int x0, int y0, int x1, int y1, const uint8_t c[3]) {
  // The height is derived from the vector's size, so the buffer must already hold width * height *
  // 3 bytes. The rectangle is half-open and clipped to the picture, so parts off the edge are
  // dropped and an empty or inverted one draws nothing.
  const int height = static_cast<int>(pic->size() / 3 / static_cast<size_t>(width));
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, width), y1 = std::min(y1, height);
  for (int y = y0; y < y1; ++y) {
    uint8_t* p = pic->data() + (static_cast<size_t>(y) * width + x0) * 3;
    for (int x = x0; x < x1; ++x, p += 3) {
      p[0] = c[0];
      p[1] = c[1];
      p[2] = c[2];
    }
  }
}

}  // namespace

void RenderCamera(int cameraIndex, const std::string& name, const SYSTEMTIME& time, int width, int height,
                  std::vector<uint8_t>* out) {
  out->assign(static_cast<size_t>(width) * height * 3, 0);
  if (width <= 0 || height <= 0) return;
  uint8_t base[3];
  CameraColour(cameraIndex, base);
  // Vertical shading of the camera's colour.
  for (int y = 0; y < height; ++y) {
    // Brightness runs from 60% on the top row to just under 100% on the bottom; with height 100
    // the last row gets 60 + 3960 / 100 = 99.
    const int shade = 60 + 40 * y / height;
    const uint8_t row[3] = {static_cast<uint8_t>(base[0] * shade / 100), static_cast<uint8_t>(base[1] * shade / 100),
                            static_cast<uint8_t>(base[2] * shade / 100)};
    FillRect(out, width, 0, y, width, y + 1, row);
  }
  // A bar that crosses the picture every four seconds, and a square that
  // moves down once a second: motion for the encoder and for the eye.
  const uint32_t ms = MillisecondsOfDay(time);
  const int barWidth = std::max(2, width / 12);
  // The left edge sweeps from 0 to width - barWidth, so the bar stays inside. For width 352 and ms
  // % 4000 = 2000: barWidth 29, barX = 2000 * 323 / 4000 = 161.
  const int barX = static_cast<int>(static_cast<uint64_t>(ms % 4000) * (width - barWidth) / 4000);
  const uint8_t white[3] = {235, 235, 235};
  FillRect(out, width, barX, height / 4, barX + barWidth, height * 3 / 4, white);
  const int side = std::max(2, height / 8);
  // Likewise the square's top runs from 0 to height - side over each second.
  const int squareY = static_cast<int>(static_cast<uint64_t>(ms % 1000) * (height - side) / 1000);
  const uint8_t dark[3] = {30, 30, 30};
  const int squareX = width - side - width / 10;
  FillRect(out, width, squareX, squareY, squareX + side, squareY + side, dark);

  // Text grows one step per 160 pixels of width; width 352 gives scale 2 and a margin of 4 pixels.
  const int scale = std::max(1, width / 160);
  const uint8_t ink[3] = {255, 255, 255};
  const uint8_t paper[3] = {0, 0, 0};
  DrawText(out->data(), width, height, 2 * scale, 2 * scale, scale, name, ink, paper);
  char clock[16];
  // The remainders bound each field to its printed width, so the 12 characters plus the terminator
  // fit in clock.
  std::snprintf(clock, sizeof clock, "%02u:%02u:%02u.%03u", time.wHour % 100u, time.wMinute % 100u,
                time.wSecond % 100u, time.wMilliseconds % 1000u);
  // The clock's top sits (FONT_GLYPH_HEIGHT + 2) * scale rows above the bottom, which leaves 2 *
  // scale rows below the glyphs.
  DrawText(out->data(), width, height, 2 * scale, height - (FONT_GLYPH_HEIGHT + 2) * scale, scale, clock, ink,
           paper);
}

void RenderMultiView(int grid, int firstCamera, const std::vector<std::string>& names,
                     const std::vector<bool>& present, const SYSTEMTIME& time, int width, int height,
                     std::vector<uint8_t>* out) {
  out->assign(static_cast<size_t>(width) * height * 3, 0);
  // Every cell must be at least one pixel each way; otherwise the picture stays black.
  if (grid < 1 || width < grid || height < grid) return;
  std::vector<uint8_t> cell;
  for (int k = 0; k < grid * grid; ++k) {
    // Edges come from integer division, so the cells tile the picture with no gap. Width 352 and
    // grid 3 give columns at 0, 117 and 234, with widths 117, 117 and 118.
    const int x0 = (k % grid) * width / grid, x1 = (k % grid + 1) * width / grid;
    const int y0 = (k / grid) * height / grid, y1 = (k / grid + 1) * height / grid;
    const int cw = x1 - x0, ch = y1 - y0;
    const int camera = firstCamera + k;
    // Indices outside present, or cameras marked absent, get the NO VIDEO cell; a camera with no
    // entry in names gets an empty caption.
    const bool live = camera >= 0 && camera < static_cast<int>(present.size()) && present[camera];
    if (live) {
      RenderCamera(camera, camera < static_cast<int>(names.size()) ? names[camera] : std::string(), time, cw, ch,
                   &cell);
    } else {
      cell.assign(static_cast<size_t>(cw) * ch * 3, 24);
      const uint8_t ink[3] = {160, 160, 160};
      const uint8_t paper[3] = {24, 24, 24};
      DrawText(cell.data(), cw, ch, 2, ch / 2 - 3, 1, "NO VIDEO", ink, paper);
    }
    // Each cell row goes to row y0 + y of out, starting at column x0.
    for (int y = 0; y < ch; ++y) {
      std::copy_n(cell.data() + static_cast<size_t>(y) * cw * 3, cw * 3,
                  out->data() + (static_cast<size_t>(y0 + y) * width + x0) * 3);
    }
  }
}

void RotateClockwise(const std::vector<uint8_t>& in, int width, int height, std::vector<uint8_t>* out) {
  out->assign(static_cast<size_t>(width) * height * 3, 0);
  // Source (x, y) lands at column height-1-y, row x of the turned picture.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* s = in.data() + (static_cast<size_t>(y) * width + x) * 3;
      // With width 4 and height 3, source (x 1, y 0) lands in row 1, column 2 of rows that are 3
      // pixels long.
      uint8_t* d = out->data() + (static_cast<size_t>(x) * height + (height - 1 - y)) * 3;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

void FlipRows(std::vector<uint8_t>* picture, int width, int height) {
  const size_t stride = static_cast<size_t>(width) * 3;
  // The two indices meet in the middle, so an odd height leaves its middle row in place and a
  // height of 0 or 1 changes nothing.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(picture->begin() + top * stride, picture->begin() + (top + 1) * stride,
                     picture->begin() + bottom * stride);
  }
}

}  // namespace pallux::sim
