// The drawing layer: 24-bit bottom-up DIBs, device contexts over a window's
// client area or over a DIB, fills, stretch copies, lines and text.
//
// Colours are COLORREF values 0x00BBGGRR. Coordinates are pixels with the
// origin at the top left of the target, y growing downwards, also for
// bottom-up DIBs. Every operation clips to its target; nothing is written
// outside it, whatever the arguments.
//
// Text is drawn with FreeType from the Liberation Sans font file (it has
// Arial's metrics), which every face name maps to. The file is looked up
// when the window system starts (app.h), which fails when it is missing.
//
// Threads: a Dc belongs to the thread using it. A window's Dc may be taken
// and used on any thread (worker threads draw pictures); each operation
// locks the window's pixels, so drawing from several threads never tears a
// pixel, and the UI thread shows the result at its next turn. Fonts and
// Dibs may be shared between threads when nobody writes them meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace pallux {

using COLORREF = uint32_t;
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// System colours of the layer's look.
constexpr int COLOR_WINDOW = 5;       // white
constexpr int COLOR_WINDOWTEXT = 8;   // black
constexpr int COLOR_BTNFACE = 15;     // light gray (menu bar, title strip)
constexpr int COLOR_HIGHLIGHT = 13;   // selection background
COLORREF GetSysColor(int index);      // CLR_INVALID for an unknown index

struct SIZE {
  int32_t cx = 0;
  int32_t cy = 0;
};

// A 24-bit bottom-up device-independent bitmap: rows of BGR triples, the
// bottom row first, each row padded to a multiple of 4 bytes.
class Dib {
 public:
  // nullptr when width or height is not in 1..8192.
  static std::unique_ptr<Dib> Create(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }  // bytes per row
  size_t SizeBytes() const { return bits_.size(); }
  uint8_t* Bits() { return bits_.data(); }
  const uint8_t* Bits() const { return bits_.data(); }
  // The pixel at (x, y) counted from the top left; CLR_INVALID outside.
  COLORREF GetPixel(int x, int y) const;

 private:
  Dib(int width, int height);
  int width_;
  int height_;
  int stride_;
  std::vector<uint8_t> bits_;
};

// A created font. Height as in a logical font: positive = cell height
// (ascent + descent) in pixels, negative = character height; 0 gives the
// layer's default. Escapement (tenths of a degree, counter-clockwise) turns
// the line: 0, 900, 1800 and 2700 are drawn exactly, other values go to the
// nearest of them. Orientation is accepted for the record; glyphs always
// turn with the line.
struct LOGFONT {
  int32_t lfHeight = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 400;  // 700 and above picks the bold file when present
  std::u16string lfFaceName = u"Arial";
};

class Font;
using FontPtr = std::shared_ptr<const Font>;
// nullptr when the window system's font files are not loaded.
FontPtr CreateFontIndirect(const LOGFONT& logFont);
// Ascent + descent of the font in pixels (its line height); 0 for nullptr.
int FontLineHeight(const FontPtr& font);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawText formats.
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;  // with DT_SINGLELINE
constexpr uint32_t DT_BOTTOM = 0x0008;   // with DT_SINGLELINE
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_NOCLIP = 0x0100;
constexpr uint32_t DT_CALCRECT = 0x0400;  // measure only: sets rect's right and bottom

class Surface;

// A device context: a target (a window's client area, or the Dib selected
// into a memory context) and the drawing state: font, text and background
// colours, background mode, pen colour and current position. A memory
// context without a Dib draws nothing and its operations return false.
class Dc {
 public:
  // A memory context (CreateCompatibleDC).
  static std::unique_ptr<Dc> CreateCompatible();
  ~Dc();
  Dc(const Dc&) = delete;
  Dc& operator=(const Dc&) = delete;

  // Memory contexts only. The Dib is not owned and must outlive its
  // selection; returns the previously selected Dib (nullptr for none).
  Dib* SelectBitmap(Dib* dib);
  // nullptr selects the default font. Returns the previous font.
  FontPtr SelectFont(FontPtr font);
  COLORREF SetTextColor(COLORREF color);   // returns the previous value
  COLORREF SetBkColor(COLORREF color);
  int SetBkMode(int mode);                 // TRANSPARENT or OPAQUE; returns the previous mode
  COLORREF SetPenColor(COLORREF color);    // lines and frames; black at start

  int Width() const;   // of the target; 0 without one
  int Height() const;

  bool FillRect(const RECT& rect, COLORREF color);
  // A frame `thickness` pixels wide just inside the rectangle, in the pen colour.
  bool FrameRect(const RECT& rect, int thickness = 1);
  void MoveTo(int x, int y);
  // A one-pixel line from the current position to (x, y), end point
  // excluded, in the pen colour; (x, y) becomes the current position.
  bool LineTo(int x, int y);

  // Copies the source rectangle of `source` onto the destination
  // rectangle, scaling by nearest neighbour. A negative destination width or
  // height mirrors the picture along that axis. False when a context has no
  // target or a source size is not positive.
  bool StretchBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy, int sw, int sh);
  bool BitBlt(int x, int y, int width, int height, const Dc& source, int sx, int sy);
  // The same straight from a Dib, without selecting it anywhere.
  bool StretchDib(int x, int y, int width, int height, const Dib& source, int sx, int sy, int sw, int sh);

  // One line of text whose unturned top left corner is at (x, y); a turned
  // font turns the line around that point. Opaque mode fills the text's box
  // with the background colour first.
  bool TextOut(int x, int y, const std::u16string& text);
  // Text in a rectangle, aligned by `format`. Without DT_SINGLELINE the text
  // breaks at '\n' (and, with DT_WORDBREAK, between words to fit the width).
  // Alignment is computed on the unturned line; a turned font then turns it
  // around the aligned start point. Returns the height of the text drawn
  // (or measured), 0 on failure. DT_CALCRECT draws nothing.
  int DrawText(const std::u16string& text, RECT* rect, uint32_t format);
  // Width and line height of one line in the selected font, unturned.
  bool GetTextExtent(const std::u16string& text, SIZE* size) const;

  COLORREF GetPixel(int x, int y) const;  // CLR_INVALID outside or without target

  // A context over the layer's own pixels (Surface is internal to the layer;
  // callers above use GetDC or CreateCompatible).
  explicit Dc(std::shared_ptr<Surface> surface);
  struct State;  // defined inside the layer

 private:
  std::unique_ptr<State> state_;
};

// A context over the window's client area; nullptr for a stale handle.
// Any thread. What it draws stays in the window until drawn over.
std::unique_ptr<Dc> GetDC(HWND hwnd);

}  // namespace pallux
