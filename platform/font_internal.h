// Fonts of the drawing layer: the FreeType face files and one line of text
// rendered into a coverage mask. Internal to platform/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw.h"

namespace pallux {

namespace detail {
struct FaceFile;
}

class Font {
 public:
  int em = 0;        // FreeType pixel size
  int ascent = 0;    // pixels above the baseline
  int descent = 0;   // pixels below it
  int quarter = 0;   // escapement in quarter turns counter-clockwise (0..3)
  std::shared_ptr<detail::FaceFile> face;
};

namespace detail {

// Loads the regular (and, when beside it, the bold) Liberation Sans file:
// `preferred` when not empty, else the first of the usual places. Safe to
// call again: without a new preferred file it keeps what is loaded, and a
// preferred file that cannot be read leaves the loaded one in place (false).
// Any thread.
bool LoadFontFiles(const std::string& preferred, std::string* error);
// The file that was loaded, "" when none.
std::string LoadedFontFile();

// Coverage (0..255) of one unturned line: `width` x `height` bytes, row
// after row, the baseline at row `ascent`.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> alpha;
};
bool RenderLine(const Font& font, std::u16string_view text, TextMask* mask);
// Width in pixels of one unturned line.
int MeasureLine(const Font& font, std::u16string_view text);
// The font a context uses before another is selected.
FontPtr DefaultFont();

}  // namespace detail
}  // namespace pallux
