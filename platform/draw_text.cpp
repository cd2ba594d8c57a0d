// Text on a device context: a line is rendered unturned into a coverage
// mask, then laid onto the target through the font's quarter turn.
#include <algorithm>

#include "platform/draw.h"
#include "platform/draw_target.h"
#include "platform/font_internal.h"

namespace pallux {

namespace {

struct Clip {
  bool on = false;
  RECT rect;
  bool Inside(int x, int y) const { return !on || (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom); }
};

// Where mask pixel (u, v) lands for a line whose unturned top left corner is
// at (x, y), turned `quarter` quarter turns counter-clockwise around it.
inline void Place(int quarter, int x, int y, int u, int v, int* px, int* py) {
  switch (quarter) {
    case 1: *px = x + v; *py = y - u - 1; break;
    case 2: *px = x - u - 1; *py = y - v - 1; break;
    case 3: *px = x - v - 1; *py = y + u; break;
    default: *px = x + u; *py = y + v; break;
  }
}

void LayMask(detail::Target& target, const Font& font, int x, int y, const detail::TextMask& mask,
             const Dc::State& state, const Clip& clip) {
  for (int pass = state.bkMode == OPAQUE ? 0 : 1; pass < 2; ++pass) {
    for (int v = 0; v < mask.height; ++v) {
      for (int u = 0; u < mask.width; ++u) {
        uint8_t alpha = pass == 0 ? 255 : mask.alpha[static_cast<size_t>(v) * mask.width + u];
        if (alpha == 0) continue;
        int px, py;
        Place(font.quarter, x, y, u, v, &px, &py);
        if (!clip.Inside(px, py)) continue;
        target.Blend(px, py, pass == 0 ? state.bkColor : state.textColor, alpha);
      }
    }
  }
}

FontPtr FontOf(const Dc::State& state) { return state.font ? state.font : detail::DefaultFont(); }

// Lines of a DrawText call: split at '\n' (dropping '\r'), wrapped between
// words when a width is given.
std::vector<std::u16string> SplitLines(const std::u16string& text, bool single, const Font* wrapFont, int width) {
  std::vector<std::u16string> lines;
  std::u16string current;
  for (char16_t c : text) {
    if (c == u'\r') continue;
    if (c == u'\n' && !single) {
      lines.push_back(current);
      current.clear();
    } else {
      current.push_back(c == u'\n' ? u' ' : c);
    }
  }
  lines.push_back(current);
  if (!wrapFont || width <= 0) return lines;
  std::vector<std::u16string> wrapped;
  for (const auto& line : lines) {
    std::u16string rest = line;
    while (!rest.empty() && detail::MeasureLine(*wrapFont, rest) > width) {
      // The longest run of whole words that fits; a single long word is cut
      // where it stops fitting, keeping at least one character a line.
      size_t cut = 0;
      size_t lastSpace = std::u16string::npos;
      for (size_t i = 1; i <= rest.size(); ++i) {
        if (detail::MeasureLine(*wrapFont, std::u16string_view(rest).substr(0, i)) > width) break;
        cut = i;
        if (i < rest.size() && rest[i] == u' ') lastSpace = i;
      }
      size_t take = lastSpace != std::u16string::npos ? lastSpace : std::max<size_t>(cut, 1);
      wrapped.push_back(rest.substr(0, take));
      size_t next = take;
      while (next < rest.size() && rest[next] == u' ') ++next;
      rest.erase(0, next);
    }
    wrapped.push_back(rest);
  }
  return wrapped;
}

}  // namespace

bool Dc::GetTextExtent(const std::u16string& text, SIZE* size) const {
  FontPtr font = FontOf(*state_);
  if (!font || !size) return false;
  size->cx = detail::MeasureLine(*font, text);
  size->cy = font->ascent + font->descent;
  return true;
}

bool Dc::TextOut(int x, int y, const std::u16string& text) {
  FontPtr font = FontOf(*state_);
  if (!font) return false;
  detail::TextMask mask;
  if (!detail::RenderLine(*font, text, &mask)) return false;
  detail::Target target(*state_);
  if (!target.Valid()) return false;
  LayMask(target, *font, x, y, mask, *state_, Clip{});
  return true;
}

int Dc::DrawText(const std::u16string& text, RECT* rect, uint32_t format) {
  FontPtr font = FontOf(*state_);
  if (!font || !rect) return 0;
  const bool single = (format & DT_SINGLELINE) != 0;
  const int rectWidth = rect->right - rect->left;
  const Font* wrapFont = (!single && (format & DT_WORDBREAK)) ? font.get() : nullptr;
  std::vector<std::u16string> lines = SplitLines(text, single, wrapFont, rectWidth);
  const int lineHeight = font->ascent + font->descent;
  const int total = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const auto& line : lines) widest = std::max(widest, detail::MeasureLine(*font, line));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int top = rect->top;
  if (single && (format & DT_VCENTER)) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  if (single && (format & DT_BOTTOM)) top = rect->bottom - lineHeight;
  // A turned line leaves its rectangle by nature, so only unturned text is
  // clipped to it.
  Clip clip;
  clip.on = !(format & DT_NOCLIP) && font->quarter == 0;
  clip.rect = *rect;
  for (size_t i = 0; i < lines.size(); ++i) {
    detail::TextMask mask;
    if (!detail::RenderLine(*font, lines[i], &mask)) return 0;
    const int width = detail::MeasureLine(*font, lines[i]);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (rectWidth - width) / 2;
    if (format & DT_RIGHT) x = rect->right - width;
    detail::Target target(*state_);
    if (!target.Valid()) return 0;
    LayMask(target, *font, x, top + static_cast<int>(i) * lineHeight, mask, *state_, clip);
  }
  return total;
}

}  // namespace pallux
