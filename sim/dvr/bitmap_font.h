// A tiny built-in 5x7 font for the captions and clocks of the synthetic
// pictures: digits, upper-case letters (lower case is drawn upper case) and
// a few signs. Unknown characters draw as a filled box.
#pragma once

#include <cstdint>
#include <string_view>

namespace pallux::sim {

constexpr int FONT_GLYPH_WIDTH = 5;
constexpr int FONT_GLYPH_HEIGHT = 7;
constexpr int FONT_ADVANCE = 6;  // glyph width plus one column of space

// Seven rows of five bits (bit 4 is the leftmost column) for character c.
const uint8_t* FontGlyph(char c);

// Draws text into a 24-bit top-down BGR picture at (x, y), each font pixel a
// scale x scale square, on a filled background box one pixel wider all round.
// Clipped to the picture.
void DrawText(uint8_t* bgr, int width, int height, int x, int y, int scale, std::string_view text,
              const uint8_t colour[3], const uint8_t background[3]);

// Width in pixels of text drawn at this scale.
int TextWidth(std::string_view text, int scale);

}  // namespace pallux::sim
