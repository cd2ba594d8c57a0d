// FreeType faces for "Arial": Liberation Sans has the same metrics, so text
// laid out for Arial fits. A face is not thread-safe, so each file has one
// mutex that covers its FreeType calls and its glyph cache.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/app.h"
#include "platform/font_internal.h"
#include "platform/trace.h"

namespace pallux::detail {

namespace {

// Metrics plus coverage for one rendered glyph. alpha holds width*height bytes, row after row.
// When FreeType gave no gray bitmap, for example for a space, width and height stay 0 and only
// advance moves the pen.
struct Glyph {
  int left = 0;     // from the pen position
  int top = 0;      // rows above the baseline
  int width = 0;
  int height = 0;
  int advance = 0;  // whole pixels
  std::vector<uint8_t> alpha;
};

// Keeps the cache bounded when many sizes and scripts pass through.
constexpr size_t kMaxCachedGlyphs = 4096;

}  // namespace

// One opened font file with its own FreeType library instance. Hold mutex around GlyphOf and any
// other use of face: the face's current pixel size is changed on each cache miss, and every em
// size shares it.
struct FaceFile {
  std::mutex mutex;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int cellUnits = 0;  // ascent + descent in font units (the cell height)
  int ascentUnits = 0;
  // The key has em in the high 32 bits and the code point in the low bits, so each pixel size
  // keeps its own glyphs.
  std::map<uint64_t, Glyph> cache;

  // The face is released before the library that owns it. Either may still be null when OpenFace
  // stopped part way.
  ~FaceFile() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // The glyph of a code point at a pixel size; caller holds the mutex.
  const Glyph& GlyphOf(int em, char32_t codePoint) {
    uint64_t key = (static_cast<uint64_t>(em) << 32) | codePoint;
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    // A full cache is dropped whole rather than one entry at a time. A reference returned by an
    // earlier call is gone after a clearing call, so each caller finishes with one Glyph before
    // asking for the next.
    if (cache.size() >= kMaxCachedGlyphs) cache.clear();
    Glyph glyph;
    // The pixel size is set on every miss because another em may have set it last. A failed size
    // or load still caches an empty Glyph with advance 0, so that code point is not tried again
    // until the cache clears.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0 &&
        FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
      FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      glyph.left = slot->bitmap_left;
      glyph.top = slot->bitmap_top;
      // advance.x is 26.6 fixed point. Adding 32, half a pixel, before the shift rounds to the
      // nearest pixel: 1000 gives (1000+32)>>6 = 16, where 1000/64 is 15.6.
      glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer) {
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.alpha.resize(static_cast<size_t>(glyph.width) * glyph.height);
        for (int row = 0; row < glyph.height; ++row) {
          // pitch is the byte step between source rows and may exceed width, so rows are copied
          // one at a time into a tightly packed array.
          const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
          std::copy(src, src + glyph.width, glyph.alpha.begin() + static_cast<ptrdiff_t>(row) * glyph.width);
        }
      }
    }
    // The key was not found, so emplace inserts. std::map nodes do not move when other keys are
    // inserted, so the reference stays valid until the cache is cleared.
    return cache.emplace(key, std::move(glyph)).first->second;
  }
};

namespace {

// Guards g_regular, g_bold and g_regularPath. Each FaceFile's own mutex guards its face and cache.
std::mutex g_filesMutex;
std::shared_ptr<FaceFile> g_regular;
std::shared_ptr<FaceFile> g_bold;
std::string g_regularPath;

// Returns null on any failure; the partly built FaceFile then frees whatever it had created.
std::shared_ptr<FaceFile> OpenFace(const std::string& path) {
  auto file = std::make_shared<FaceFile>();
  if (FT_Init_FreeType(&file->library) != 0) return nullptr;
  if (FT_New_Face(file->library, path.c_str(), 0, &file->face) != 0) return nullptr;
  // Only scalable faces are accepted, because glyphs must be rendered at whatever em a logical
  // height asks for.
  if (!FT_IS_SCALABLE(file->face)) return nullptr;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(file->face, FT_SFNT_OS2));
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    // The cell height of a logical font is the Windows ascent plus descent.
    file->ascentUnits = os2->usWinAscent;
    file->cellUnits = os2->usWinAscent + os2->usWinDescent;
  } else {
    // The fallback uses the face's ascender and descender, where descender is negative. Ascender
    // 1854 and descender -434 give a cell of 2288 units.
    file->ascentUnits = file->face->ascender;
    file->cellUnits = file->face->ascender - file->face->descender;
  }
  // CreateFontIndirect divides by cellUnits, so a zero or negative cell must not get through.
  if (file->cellUnits <= 0) return nullptr;
  return file;
}

// Tried in this order when no preferred path is given; the first file that opens as a scalable
// face wins.
const char* const kUsualPlaces[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
    "/usr/local/share/fonts/LiberationSans-Regular.ttf",
};

// Text lengths beyond this are cut: a line never needs more.
constexpr size_t kMaxLineChars = 4096;

// UTF-16 to code points; a lone surrogate becomes U+FFFD.
std::u32string CodePoints(std::u16string_view text) {
  std::u32string out;
  // The limit counts UTF-16 units. A high surrogate at the last kept position has no partner
  // inside the limit, so it becomes U+FFFD.
  size_t n = std::min(text.size(), kMaxLineChars);
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      out.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.push_back(0xFFFD);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

bool LoadFontFiles(const std::string& preferred, std::string* error) {
  std::lock_guard lock(g_filesMutex);
  // Once loaded, a call with an empty or identical preferred path returns at once without
  // reopening.
  if (g_regular && (preferred.empty() || preferred == g_regularPath)) return true;
  std::vector<std::string> candidates;
  if (!preferred.empty()) {
    candidates.push_back(preferred);
  } else {
    candidates.assign(std::begin(kUsualPlaces), std::end(kUsualPlaces));
  }
  for (const auto& path : candidates) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path be skipped instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    auto regular = OpenFace(path);
    if (!regular) continue;
    // The globals are replaced only after a successful open, so a preferred file that fails leaves
    // the earlier faces in use.
    g_regular = regular;
    g_regularPath = path;
    // The bold file is looked for beside the regular one. It is opened only when it exists, and a
    // failed open stores null.
    std::string boldPath = std::filesystem::path(path).replace_filename("LiberationSans-Bold.ttf").string();
    if (std::filesystem::is_regular_file(boldPath, ec)) g_bold = OpenFace(boldPath);
    return true;
  }
  if (error) {
    *error = preferred.empty()
                 ? "font file LiberationSans-Regular.ttf not found (install fonts-liberation)"
                 : "font file " + preferred + " cannot be read as a scalable font";
  }
  return false;
}

std::string LoadedFontFile() {
  std::lock_guard lock(g_filesMutex);
  return g_regularPath;
}

// Works in two passes under the face mutex: the first sums the advances for the mask width, the
// second draws each glyph. Returns false without a face or a mask.
bool RenderLine(const Font& font, std::u16string_view text, TextMask* mask) {
  if (!font.face || !mask) return false;
  std::u32string points = CodePoints(text);
  FaceFile& file = *font.face;
  std::lock_guard lock(file.mutex);
  int width = 0;
  for (char32_t cp : points) width += std::max(0, file.GlyphOf(font.em, cp).advance);
  // Empty text still yields a 1x1 mask, so alpha is never empty.
  mask->width = std::max(width, 1);
  mask->height = std::max(font.ascent + font.descent, 1);
  mask->alpha.assign(static_cast<size_t>(mask->width) * mask->height, 0);
  int pen = 0;
  for (char32_t cp : points) {
    const Glyph& g = file.GlyphOf(font.em, cp);
    for (int row = 0; row < g.height; ++row) {
      // top counts rows above the baseline, and the baseline sits at row ascent. With ascent 12
      // and top 10, the glyph's first row lands on y 2.
      int y = font.ascent - g.top + row;
      if (y < 0 || y >= mask->height) continue;
      for (int col = 0; col < g.width; ++col) {
        int x = pen + g.left + col;
        if (x < 0 || x >= mask->width) continue;
        uint8_t& dst = mask->alpha[static_cast<size_t>(y) * mask->width + x];
        // Taking the maximum, rather than overwriting, keeps overlapping glyphs, for example one
        // with a negative left, from erasing each other's coverage.
        dst = std::max(dst, g.alpha[static_cast<size_t>(row) * g.width + col]);
      }
    }
    // Negative advances are clamped exactly as in the width pass, so the pen never passes the mask
    // width computed above.
    pen += std::max(0, g.advance);
  }
  return true;
}

// The same sum as RenderLine's first pass, so the result matches the mask width except for empty
// text, where the mask is 1 and this returns 0.
int MeasureLine(const Font& font, std::u16string_view text) {
  if (!font.face) return 0;
  std::u32string points = CodePoints(text);
  std::lock_guard lock(font.face->mutex);
  int width = 0;
  for (char32_t cp : points) width += std::max(0, font.face->GlyphOf(font.em, cp).advance);
  return width;
}

FontPtr DefaultFont() {
  int screenHeight = ScreenHeight();
  LOGFONT lf;
  // The height is 1/32 of the screen, at least 10, or 20 when the screen height is unknown. A
  // screen 480 high gives 15. A positive height is taken as a cell height.
  lf.lfHeight = screenHeight > 0 ? std::max(10, screenHeight / 32) : 20;
  return CreateFontIndirect(lf);
}

}  // namespace pallux::detail

namespace pallux {

FontPtr CreateFontIndirect(const LOGFONT& logFont) {
  // The first call loads from the usual places; later calls return at once while a file is loaded.
  if (!detail::LoadFontFiles("", nullptr)) {
    Trace("[window] no font file for \"%s\"\n", "Arial");
    return nullptr;
  }
  std::shared_ptr<detail::FaceFile> file;
  {
    std::lock_guard lock(detail::g_filesMutex);
    // A weight of 700 or more picks bold, but only when a bold file was loaded.
    file = (logFont.lfWeight >= 700 && detail::g_bold) ? detail::g_bold : detail::g_regular;
  }
  // Heights beyond a screen's worth are clamped: a caller's mistake must not
  // make FreeType render megapixel glyphs.
  int height = std::clamp(logFont.lfHeight == 0 ? 20 : logFont.lfHeight, -2048, 2048);
  auto font = std::make_shared<Font>();
  font->face = file;
  const int upem = file->face->units_per_EM;
  // A positive height is the cell height. With height 20, upem 2048, cellUnits 2288 and
  // ascentUnits 1854: em = round(17.9) = 18, ascent = round(16.2) = 16, descent = 4.
  if (height > 0) {
    font->em = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * upem / file->cellUnits)));
    font->ascent = static_cast<int>(std::lround(static_cast<double>(height) * file->ascentUnits / file->cellUnits));
    font->descent = height - font->ascent;
  } else {
    // A negative height is the em size itself. Ascent and cell are scaled from it, and descent is
    // clamped at 0.
    font->em = -height;
    font->ascent = static_cast<int>(std::lround(static_cast<double>(font->em) * file->ascentUnits / upem));
    int cell = static_cast<int>(std::lround(static_cast<double>(font->em) * file->cellUnits / upem));
    font->descent = std::max(0, cell - font->ascent);
  }
  // Tenths of a degree, folded into 0..3599 even when negative: -900 becomes 2700. Rounding to the
  // nearest quarter turn gives (2700+450)/900 = 3, while 3500 gives 3950/900 = 4, and %4 makes
  // that 0.
  int escapement = ((logFont.lfEscapement % 3600) + 3600) % 3600;
  font->quarter = ((escapement + 450) / 900) % 4;
  return font;
}

// A null font has height 0.
int FontLineHeight(const FontPtr& font) { return font ? font->ascent + font->descent : 0; }

}  // namespace pallux
