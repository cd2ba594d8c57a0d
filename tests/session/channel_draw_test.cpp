// Drawing of the live view's content, checked on the pixels: picture
// placement, focus frame cell (plain and rotated), caption colour and place,
// status screen, snapshot path shown once.
#include "session/channel_draw.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/app.h"
#include "session/channel_layout.h"
#include "tests/support/headless_window_env.h"

namespace pallux {
namespace {

// The frame must match its colour exactly, unlike anti-aliased text.
bool IsRed(COLORREF c) { return c == FOCUS_FRAME_COLOR; }

// True when some pixel of `rect` has the colour's strong channel clearly
// above the other two (anti-aliased text keeps its hue).
bool HasInk(const Dc& dc, const RECT& rect, COLORREF hue) {
  // Every pixel of the rectangle is scanned until the first match.
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      const COLORREF c = dc.GetPixel(x, y);
      // Pixels the Dc cannot read are skipped, so a rectangle may reach past the bitmap's edge.
      if (c == CLR_INVALID) continue;
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      // Only these three hues are recognised; any other hue never matches. The green fill
      // RGB(0,128,0) and grey 200 fail the dark test, so only text counts as ink on them.
      if (hue == CAPTION_RECORDING_COLOR && r > 150 && b < 100 && g < 100) return true;
      if (hue == CAPTION_COLOR && b > 150 && r < 100 && g < 100) return true;
      if (hue == 0 && r < 100 && g < 100 && b < 100) return true;  // dark text
    }
  return false;
}

// The bitmap is returned, and through dc a context drawing into it, painted white.
std::unique_ptr<Dib> WhiteDib(int w, int h, std::unique_ptr<Dc>* dc) {
  auto dib = Dib::Create(w, h);
  *dc = Dc::CreateCompatible();
  (*dc)->SelectBitmap(dib.get());
  (*dc)->FillRect({0, 0, w, h}, RGB(255, 255, 255));
  return dib;
}

TEST(ChannelDraw, PictureKeepsProportionsWithMarginsOrFillsTheArea) {
  const RECT area{0, 0, 480, 500};
  // The 10-pixel margins leave 460 of the 480 width. The height is then 240*460/320 = 345, centred
  // at (500-345)/2 = 77.
  const RECT kept = PictureDestRect(area, 320, 240, 1);
  EXPECT_EQ(kept.left, 10);
  EXPECT_EQ(kept.right, 470);
  EXPECT_EQ(kept.bottom - kept.top, 345);  // 240 * 460 / 320
  EXPECT_EQ(kept.top, (500 - 345) / 2);
  // A flag of 0 stretches the picture over the whole area.
  const RECT full = PictureDestRect(area, 320, 240, 0);
  EXPECT_EQ(full.left, 0);
  EXPECT_EQ(full.bottom, 500);
  // A turned picture fits the area's height instead of running off it.
  const RECT tall = PictureDestRect(area, 240, 320, 1);
  EXPECT_EQ(tall.top, 0);
  EXPECT_EQ(tall.bottom, 500);
  EXPECT_EQ(tall.right - tall.left, 375);  // 240 * 500 / 320
  EXPECT_EQ(tall.left, (480 - 375) / 2);
  // A source of zero width gives an empty rectangle.
  const RECT none = PictureDestRect(area, 0, 240, 1);
  EXPECT_EQ(none.right - none.left, 0);
}

// The frame lies on the focused cell's border and nowhere else.
TEST(ChannelDraw, FocusFrameMarksTheFocusedCell) {
  struct Case {
    int32_t kind, gridIndex;
    bool rotated;
    int row, column;  // where the frame must be
  };
  const Case cases[] = {
      {VIEW_KIND_4, 6, false, 1, 1},
      {VIEW_KIND_4, 2, false, 0, 1},
      {VIEW_KIND_4, 0, true, 0, 1},     // rotation order 2,0,3,1: cell 0 at position 1
      {VIEW_KIND_4, 4, true, 0, 0},     // cell 2 at position 0
      {VIEW_KIND_9, 10, false, 1, 2},   // cell 5
      {VIEW_KIND_9, 12, true, 0, 0},    // cell 6 first in 6,3,0,...
      {VIEW_KIND_16, 30, false, 3, 3},  // cell 15
      {VIEW_KIND_16, 6, true, 3, 3},    // cell 3 last in the 16 rotation order
      {VIEW_KIND_17_32, 8, false, 1, 0},  // cell 4: camera 21
  };
  for (const Case& c : cases) {
    std::unique_ptr<Dc> dc;
    auto dib = WhiteDib(320, 240, &dc);
    // The grid index is twice the cell number and is returned unchanged when it is in range. Cells
    // lie row by row unless rotated, in which case a cell sits at its place in the rotation order.
    EXPECT_EQ(DrawFocusFrame(*dc, c.kind, c.gridIndex, c.rotated), c.gridIndex);
    const int side = GridSide(c.kind);
    for (int row = 0; row < side; ++row)
      for (int column = 0; column < side; ++column) {
        const RECT cell = GridCellRect(320, 240, side, row, column);
        const bool focused = row == c.row && column == c.column;
        const int midX = (cell.left + cell.right) / 2, midY = (cell.top + cell.bottom) / 2;
        // Four border points are checked: the top row, one pixel in from the left and the right,
        // and two up from the bottom.
        EXPECT_EQ(IsRed(dc->GetPixel(midX, cell.top)), focused) << c.kind << "/" << c.gridIndex << " " << row << "," << column;
        EXPECT_EQ(IsRed(dc->GetPixel(cell.left + 1, midY)), focused) << c.kind << "/" << c.gridIndex;
        EXPECT_EQ(IsRed(dc->GetPixel(cell.right - 1, midY)), focused) << c.kind << "/" << c.gridIndex;
        EXPECT_EQ(IsRed(dc->GetPixel(midX, cell.bottom - 2)), focused) << c.kind << "/" << c.gridIndex;
        // A red third pixel in from the left would mean the frame is wider than two pixels; the
        // cell's centre must never be red.
        EXPECT_FALSE(IsRed(dc->GetPixel(cell.left + 2, midY))) << "frame wider than two pixels";
        EXPECT_FALSE(IsRed(dc->GetPixel(midX, midY)));
      }
  }
}

TEST(ChannelDraw, FocusFrameBringsTheIndexBackIntoTheView) {
  std::unique_ptr<Dc> dc;
  auto dib = WhiteDib(320, 240, &dc);
  // Cell 4 lies past the 4 view's last cell, so the index wraps to 0.
  EXPECT_EQ(DrawFocusFrame(*dc, VIEW_KIND_4, 8, false), 0);    // cell 4 of a 4 view
  // -1 in a 9 view becomes 16, the last cell (8).
  EXPECT_EQ(DrawFocusFrame(*dc, VIEW_KIND_9, -1, false), 16);  // none -> last cell
  EXPECT_EQ(DrawFocusFrame(*dc, -1, 6, false), 6);             // one camera: untouched
}

TEST(ChannelDraw, CaptionColourFollowsTheRecordingFlag) {
  for (bool recording : {false, true}) {
    std::unique_ptr<Dc> dc;
    auto dib = WhiteDib(320, 240, &dc);
    DrawCaption(*dc, u"Camera 01", false, recording);
    const RECT topLeft{0, 0, 160, 30};
    EXPECT_TRUE(HasInk(*dc, topLeft, recording ? CAPTION_RECORDING_COLOR : CAPTION_COLOR)) << recording;
    EXPECT_FALSE(HasInk(*dc, topLeft, recording ? CAPTION_COLOR : CAPTION_RECORDING_COLOR)) << recording;
    // Nothing of the caption may reach below y = 40.
    EXPECT_FALSE(HasInk(*dc, {0, 40, 320, 240}, recording ? CAPTION_RECORDING_COLOR : CAPTION_COLOR));
  }
}

TEST(ChannelDraw, CaptionHeightFollowsThePictureWidth) {
  std::unique_ptr<Dc> small, large;
  auto a = WhiteDib(176, 144, &small);
  auto b = WhiteDib(320, 240, &large);
  DrawCaption(*small, u"Camera 01", false, false);
  DrawCaption(*large, u"Camera 01", false, false);
  // The 176-wide picture has no caption ink from row 13 down, while the 320-wide one does, so the
  // text grows with the width.
  EXPECT_FALSE(HasInk(*small, {0, 13, 176, 144}, CAPTION_COLOR));
  EXPECT_TRUE(HasInk(*large, {0, 13, 320, 26}, CAPTION_COLOR));
}

TEST(ChannelDraw, RotatedCaptionRunsDownTheRightEdge) {
  std::unique_ptr<Dc> dc;
  auto dib = WhiteDib(240, 320, &dc);
  DrawCaption(*dc, u"Camera 01", true, true);
  // The rotated caption lies in the right 26 columns of the upper half, and nothing lies in the
  // left 180 columns.
  EXPECT_TRUE(HasInk(*dc, {240 - 26, 0, 240, 160}, CAPTION_RECORDING_COLOR));
  EXPECT_FALSE(HasInk(*dc, {0, 0, 180, 320}, CAPTION_RECORDING_COLOR));
}

TEST(ChannelDraw, StatusScreenFillsRowsForThirtyTwoCameras) {
  std::unique_ptr<Dc> dc;
  auto dib = WhiteDib(480, 600, &dc);
  // The green fill makes the window-colour check at (5, 590) prove that the function paints its
  // own background.
  dc->FillRect({0, 0, 480, 600}, RGB(0, 128, 0));
  uint8_t status[64] = {};
  DrawCameraStatus(*dc, {0, 0, 480, 600}, status, sizeof status);
  // Row 0 holds the centred title. Rows 1..16 each hold two 240-wide cells, 32 cameras in all, and
  // nothing lies below row 16.
  const int rowHeight = 600 / STATUS_SCREEN_ROWS;
  EXPECT_EQ(dc->GetPixel(5, 590), GetSysColor(COLOR_WINDOW));  // background filled
  EXPECT_TRUE(HasInk(*dc, {120, 0, 360, rowHeight}, 0));         // title
  EXPECT_FALSE(HasInk(*dc, {0, 0, 100, rowHeight}, 0));          // centred, not at the left
  for (int row = 1; row <= 16; ++row) {
    EXPECT_TRUE(HasInk(*dc, {0, row * rowHeight, 240, (row + 1) * rowHeight}, 0)) << row;
    EXPECT_TRUE(HasInk(*dc, {240, row * rowHeight, 480, (row + 1) * rowHeight}, 0)) << row;
  }
  EXPECT_FALSE(HasInk(*dc, {0, 17 * rowHeight, 480, 600}, 0));
}

TEST(ChannelDraw, DrawPictureShowsStatusScreenOnceRequested) {
  std::unique_ptr<Dc> win;
  auto screen = WhiteDib(480, 560, &win);
  std::unique_ptr<Dc> pic;
  auto bitmap = WhiteDib(320, 240, &pic);
  uint8_t status[64] = {};
  PictureInput in;
  in.client = {0, 0, 480, 560};
  in.listTop = 530;
  in.pictureShown = 1;
  in.status = status;
  in.statusBytes = sizeof status;
  PictureState state;
  state.infoView = INFO_VIEW_REQUESTED;
  // DrawPicture returns false when it draws the status screen instead of the picture, and the
  // state moves from requested to shown.
  EXPECT_FALSE(DrawPicture(*win, bitmap.get(), in, &state));
  EXPECT_EQ(state.infoView, INFO_VIEW_SHOWN);
  EXPECT_TRUE(HasInk(*win, {120, 0, 360, 28}, 0));
}

TEST(ChannelDraw, DrawPicturePlacesPictureCaptionAndSnapshotPathOnce) {
  std::unique_ptr<Dc> win;
  auto screen = WhiteDib(480, 560, &win);
  // The green fill shows which areas DrawPicture leaves alone.
  win->FillRect({0, 0, 480, 560}, RGB(0, 128, 0));
  std::unique_ptr<Dc> pic;
  auto bitmap = WhiteDib(320, 240, &pic);
  pic->FillRect({0, 0, 320, 240}, RGB(200, 200, 200));
  PictureInput in;
  in.client = {0, 0, 480, 560};
  in.listTop = 530;
  in.pictureShown = 1;
  in.caption = u"Camera 01";
  in.recording = true;
  in.snapshotPath = u"/tmp/site/20260101_000000.jpg";
  PictureState state;
  // snapshotDone 1 makes this frame draw the path; DrawPicture clears it, so the path shows once.
  state.snapshotDone = 1;
  ASSERT_TRUE(DrawPicture(*win, bitmap.get(), in, &state));
  // The picture area stops at listTop (530), so dest is 460 by 345 at top (530-345)/2 = 92.
  const RECT dest = PictureDestRect({0, 0, 480, 530}, 320, 240, 1);
  EXPECT_EQ(win->GetPixel(5, 265), GetSysColor(COLOR_WINDOW));           // left margin
  EXPECT_EQ(win->GetPixel(240, dest.top - 1), GetSysColor(COLOR_WINDOW));  // strip above
  EXPECT_EQ(win->GetPixel(240, dest.bottom - 2), RGB(200, 200, 200));     // the picture
  EXPECT_TRUE(HasInk(*win, {dest.left, dest.top, dest.left + 200, dest.top + 40}, CAPTION_RECORDING_COLOR));
  // Rows 530..560 belong to the list and stay green.
  EXPECT_EQ(win->GetPixel(240, 545), RGB(0, 128, 0));                     // list area untouched
  EXPECT_EQ(state.snapshotDone, 0u);
  EXPECT_TRUE(HasInk(*win, {100, 270, 380, 290}, 0));                     // path, centred

  // Next frame: the path is gone.
  pic->FillRect({0, 0, 320, 240}, RGB(200, 200, 200));
  ASSERT_TRUE(DrawPicture(*win, bitmap.get(), in, &state));
  EXPECT_FALSE(HasInk(*win, {100, 270, 380, 290}, 0));
}

TEST(ChannelDraw, FullScreenFlagFillsTheWholeArea) {
  std::unique_ptr<Dc> win;
  auto screen = WhiteDib(480, 560, &win);
  std::unique_ptr<Dc> pic;
  auto bitmap = WhiteDib(320, 240, &pic);
  pic->FillRect({0, 0, 320, 240}, RGB(200, 200, 200));
  PictureInput in;
  in.client = {0, 0, 480, 560};
  in.listTop = 530;
  in.pictureShown = 1;
  // zoomFlag 0 fills the area, so the picture reaches the corners (1, 1) and (478, 528). Below
  // listTop the white window stays white.
  in.zoomFlag = 0;
  PictureState state;
  ASSERT_TRUE(DrawPicture(*win, bitmap.get(), in, &state));
  EXPECT_EQ(win->GetPixel(1, 1), RGB(200, 200, 200));
  EXPECT_EQ(win->GetPixel(478, 528), RGB(200, 200, 200));
  EXPECT_EQ(win->GetPixel(240, 545), RGB(255, 255, 255));
}

}  // namespace
}  // namespace pallux
