// The drawing layer on memory contexts: DIB layout, fills and clipping,
// stretch copies, lines and frames, and text (placed, centred, turned).
#include <gtest/gtest.h>

#include <climits>

#include "platform/draw.h"

namespace pallux {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);

struct Canvas {
  std::unique_ptr<Dib> dib;
  std::unique_ptr<Dc> dc;
  Canvas(int w, int h, COLORREF fill = kWhite) : dib(Dib::Create(w, h)), dc(Dc::CreateCompatible()) {
    dc->SelectBitmap(dib.get());
    dc->FillRect({0, 0, w, h}, fill);
  }
};

// The smallest rectangle holding every pixel that differs from `background`.
RECT InkBox(const Dib& dib, COLORREF background, int* count = nullptr) {
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  int n = 0;
  for (int y = 0; y < dib.Height(); ++y) {
    for (int x = 0; x < dib.Width(); ++x) {
      if (dib.GetPixel(x, y) == background) continue;
      ++n;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  if (count) *count = n;
  return box;
}

FontPtr Arial(int height, int escapement = 0) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  FontPtr font = CreateFontIndirect(lf);
  EXPECT_NE(font, nullptr) << "Liberation Sans is needed (fonts-liberation)";
  return font;
}

TEST(DibTest, RowsAreStoredBottomUpInBgrWithRowsPaddedToFourBytes) {
  auto dib = Dib::Create(3, 2);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->Stride(), 12);
  EXPECT_EQ(dib->SizeBytes(), 24u);
  auto dc = Dc::CreateCompatible();
  dc->SelectBitmap(dib.get());
  dc->FillRect({0, 0, 3, 1}, RGB(10, 20, 30));  // the top row
  // The top row is the last one in memory, as B, G, R.
  const uint8_t* top = dib->Bits() + 12;
  EXPECT_EQ(top[0], 30);
  EXPECT_EQ(top[1], 20);
  EXPECT_EQ(top[2], 10);
  EXPECT_EQ(dib->Bits()[0], 0);
  EXPECT_EQ(dib->GetPixel(2, 0), RGB(10, 20, 30));
  EXPECT_EQ(dib->GetPixel(3, 0), CLR_INVALID);
}

TEST(DibTest, RefusesSizesOutsideTheRange) {
  for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-5, 5}, {8193, 1}, {1, 8193}}) {
    EXPECT_EQ(Dib::Create(w, h), nullptr) << w << "x" << h;
  }
  EXPECT_NE(Dib::Create(8192, 1), nullptr);
}

TEST(DcTest, FillsAreClippedWhateverTheRectangle) {
  Canvas c(10, 10);
  EXPECT_TRUE(c.dc->FillRect({-1000000, -5, 3, 1000000}, kRed));
  EXPECT_TRUE(c.dc->FillRect({INT_MIN, INT_MIN, INT_MAX, -1}, kBlue));  // wholly above
  EXPECT_TRUE(c.dc->FillRect({9, 9, 7, 7}, kGreen));                    // corners swapped
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      COLORREF want = x < 3 ? kRed : (x >= 7 && x < 9 && y >= 7 && y < 9) ? kGreen : kWhite;
      ASSERT_EQ(c.dc->GetPixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(DcTest, MemoryContextWithoutBitmapRefusesDrawing) {
  auto dc = Dc::CreateCompatible();
  EXPECT_FALSE(dc->FillRect({0, 0, 5, 5}, kRed));
  EXPECT_FALSE(dc->TextOut(0, 0, u"x"));
  EXPECT_EQ(dc->GetPixel(0, 0), CLR_INVALID);
  EXPECT_EQ(dc->Width(), 0);
}

// A 2 x 2 source of four colours: red green / blue yellow.
std::unique_ptr<Dib> Quad() {
  auto dib = Dib::Create(2, 2);
  auto dc = Dc::CreateCompatible();
  dc->SelectBitmap(dib.get());
  dc->FillRect({0, 0, 1, 1}, kRed);
  dc->FillRect({1, 0, 2, 1}, kGreen);
  dc->FillRect({0, 1, 1, 2}, kBlue);
  dc->FillRect({1, 1, 2, 2}, kYellow);
  return dib;
}

struct StretchCase {
  const char* name;
  int width, height;              // destination size (signs mirror)
  COLORREF topLeft, bottomRight;  // of the 4 x 4 result
};

TEST(DcTest, StretchDibScalesAndMirrors) {
  auto quad = Quad();
  const StretchCase cases[] = {
      {"upright", 4, 4, kRed, kYellow},
      {"upside down", 4, -4, kBlue, kGreen},
      {"mirrored", -4, 4, kGreen, kBlue},
  };
  for (const auto& t : cases) {
    Canvas c(4, 4);
    int x = t.width < 0 ? 4 : 0;
    int y = t.height < 0 ? 4 : 0;
    ASSERT_TRUE(c.dc->StretchDib(x, y, t.width, t.height, *quad, 0, 0, 2, 2)) << t.name;
    EXPECT_EQ(c.dc->GetPixel(0, 0), t.topLeft) << t.name;
    EXPECT_EQ(c.dc->GetPixel(1, 1), t.topLeft) << t.name;
    EXPECT_EQ(c.dc->GetPixel(3, 3), t.bottomRight) << t.name;
    EXPECT_EQ(c.dc->GetPixel(2, 2), t.bottomRight) << t.name;
  }
}

TEST(DcTest, StretchBltBetweenContextsShrinksAndClips) {
  Canvas src(8, 8, kBlue);
  src.dc->FillRect({0, 0, 4, 4}, kRed);
  Canvas dst(4, 4);
  ASSERT_TRUE(dst.dc->StretchBlt(0, 0, 4, 4, *src.dc, 0, 0, 8, 8));
  EXPECT_EQ(dst.dc->GetPixel(0, 0), kRed);
  EXPECT_EQ(dst.dc->GetPixel(1, 1), kRed);
  EXPECT_EQ(dst.dc->GetPixel(2, 2), kBlue);
  // Far outside, huge or empty: nothing written, nothing read out of bounds.
  Canvas guard(4, 4);
  EXPECT_TRUE(guard.dc->StretchBlt(INT_MAX - 2, INT_MAX - 2, INT_MAX, INT_MAX, *src.dc, 0, 0, 8, 8));
  EXPECT_TRUE(guard.dc->StretchBlt(-3, -3, 100000, 5, *src.dc, -50, 0, 8, 8));
  EXPECT_FALSE(guard.dc->StretchBlt(0, 0, 4, 4, *src.dc, 0, 0, 0, 8));
  EXPECT_TRUE(guard.dc->BitBlt(2, 2, 4, 4, *src.dc, 6, 6));
  EXPECT_EQ(guard.dc->GetPixel(2, 2), kBlue);
  EXPECT_EQ(guard.dc->GetPixel(1, 1), kWhite);
}

TEST(DcTest, FrameRectDrawsInsideAndLineToStopsBeforeItsEnd) {
  Canvas c(10, 10);
  c.dc->SetPenColor(kRed);
  c.dc->FrameRect({2, 2, 8, 8}, 2);
  EXPECT_EQ(c.dc->GetPixel(2, 2), kRed);
  EXPECT_EQ(c.dc->GetPixel(3, 5), kRed);
  EXPECT_EQ(c.dc->GetPixel(7, 7), kRed);
  EXPECT_EQ(c.dc->GetPixel(4, 4), kWhite);
  EXPECT_EQ(c.dc->GetPixel(8, 8), kWhite);
  Canvas line(10, 3);
  line.dc->MoveTo(0, 1);
  EXPECT_TRUE(line.dc->LineTo(5, 1));
  EXPECT_EQ(line.dc->GetPixel(4, 1), kBlack);
  EXPECT_EQ(line.dc->GetPixel(5, 1), kWhite);
  line.dc->MoveTo(INT_MIN / 2, 1);  // mostly outside: clipped, bounded
  EXPECT_TRUE(line.dc->LineTo(2, 1));
  EXPECT_EQ(line.dc->GetPixel(9, 1), kWhite);
}

TEST(TextTest, CentredLineIsDrawnInTheMiddleAtItsMeasuredSize) {
  Canvas c(480, 100);
  c.dc->SelectFont(Arial(24));
  c.dc->SetTextColor(kBlack);
  c.dc->SetBkMode(TRANSPARENT);
  const std::u16string text = u"Pallux V3.3 (support V8330)";
  SIZE size;
  ASSERT_TRUE(c.dc->GetTextExtent(text, &size));
  EXPECT_EQ(size.cy, 24);
  RECT r{0, 0, 480, 100};
  EXPECT_EQ(c.dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 24);
  int ink = 0;
  RECT box = InkBox(*c.dib, kWhite, &ink);
  EXPECT_GT(ink, 300);
  EXPECT_NEAR((box.left + box.right) / 2.0, 240, 3);
  EXPECT_NEAR((box.top + box.bottom) / 2.0, 50, 4);
  EXPECT_NEAR(box.right - box.left, size.cx, 4);
  EXPECT_LE(box.bottom - box.top, 24);
  EXPECT_GE(box.bottom - box.top, 14);  // capitals and descenders of a 24-pixel font
}

TEST(TextTest, OpaqueModeFillsTheTextBoxTransparentKeepsTheBackground) {
  for (int mode : {OPAQUE, TRANSPARENT}) {
    Canvas c(200, 40, kBlue);
    c.dc->SelectFont(Arial(20));
    c.dc->SetBkMode(mode);
    c.dc->SetBkColor(RGB(255, 255, 128));
    c.dc->SetTextColor(kRed);
    ASSERT_TRUE(c.dc->TextOut(10, 5, u"i i"));
    SIZE size;
    c.dc->GetTextExtent(u"i i", &size);
    // Between the two letters: background colour or untouched blue.
    COLORREF gap = c.dc->GetPixel(10 + size.cx / 2, 5 + 2);
    EXPECT_EQ(gap, mode == OPAQUE ? RGB(255, 255, 128) : kBlue) << mode;
    EXPECT_EQ(c.dc->GetPixel(9, 5), kBlue) << "outside the box";
  }
}

TEST(TextTest, DrawTextMeasuresWithoutDrawingAndWrapsWords) {
  Canvas c(100, 200);
  c.dc->SelectFont(Arial(20));
  RECT r{0, 0, 100, 0};
  const std::u16string text = u"Network Unavailable and more words";
  SIZE whole;
  c.dc->GetTextExtent(text, &whole);
  ASSERT_GT(whole.cx, 200);
  int height = c.dc->DrawText(text, &r, DT_WORDBREAK | DT_CALCRECT);
  // Whole words on lines no wider than the rectangle, 20 pixels each.
  EXPECT_EQ(height % 20, 0);
  EXPECT_GE(height, 20 * ((whole.cx + 99) / 100));
  EXPECT_LE(r.right, 100);
  EXPECT_GT(r.right, 50);
  EXPECT_EQ(r.bottom, height);
  int ink = 0;
  InkBox(*c.dib, kWhite, &ink);
  EXPECT_EQ(ink, 0);
}

// A turned line must be exactly the unturned line turned about its start
// point: each pixel (u, v) of the unturned line lands where the turn puts it.
struct TurnCase {
  int escapement;
  int x, y;  // start point in the turned canvas
  // where unturned pixel (u, v) lands, for a line w wide and h high
  POINT (*place)(int u, int v, int w, int h);
};

TEST(TextTest, EscapementTurnsTheLineAboutItsStartPoint) {
  const std::u16string text = u"Cam 01";
  FontPtr flat = Arial(24);
  Canvas a(120, 24);
  a.dc->SelectFont(flat);
  a.dc->SetBkMode(TRANSPARENT);
  ASSERT_TRUE(a.dc->TextOut(0, 0, text));
  SIZE size;
  a.dc->GetTextExtent(text, &size);
  const int w = size.cx, h = size.cy;
  ASSERT_LE(w, 120);
  const TurnCase cases[] = {
      {2700, h, 0, [](int u, int v, int, int h2) { return POINT{h2 - 1 - v, u}; }},
      {900, 0, w, [](int u, int v, int w2, int) { return POINT{v, w2 - 1 - u}; }},
      {1800, w, h, [](int u, int v, int w2, int h2) { return POINT{w2 - 1 - u, h2 - 1 - v}; }},
  };
  for (const auto& t : cases) {
    Canvas b(120, 120);
    b.dc->SelectFont(Arial(24, t.escapement));
    b.dc->SetBkMode(TRANSPARENT);
    ASSERT_TRUE(b.dc->TextOut(t.x, t.y, text));
    int inkA = 0, inkB = 0;
    InkBox(*a.dib, kWhite, &inkA);
    InkBox(*b.dib, kWhite, &inkB);
    ASSERT_GT(inkA, 100);
    EXPECT_EQ(inkA, inkB) << t.escapement;
    for (int v = 0; v < h; ++v) {
      for (int u = 0; u < w; ++u) {
        POINT p = t.place(u, v, w, h);
        ASSERT_EQ(b.dc->GetPixel(p.x, p.y), a.dc->GetPixel(u, v)) << t.escapement << " at " << u << "," << v;
      }
    }
  }
}

TEST(TextTest, HeightsFollowTheLogicalFontRules) {
  // Positive: the cell height; negative: the character height, so its cell
  // is taller; absurd heights are clamped, not rendered at any size.
  EXPECT_EQ(FontLineHeight(Arial(12)), 12);
  EXPECT_GT(FontLineHeight(Arial(-24)), 24);
  EXPECT_LE(FontLineHeight(Arial(INT_MAX)), 2048);
  EXPECT_EQ(FontLineHeight(nullptr), 0);
}

}  // namespace
}  // namespace pallux
