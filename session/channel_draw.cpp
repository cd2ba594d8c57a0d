/*
 * Draws the live view window's content onto a device context, with DrawPicture as the entry point.
 * DrawPicture either paints the camera status screen or marks the session bitmap and copies it to
 * the window. A multi-view bitmap gets the focus frame and a single camera gets the caption; the
 * bitmap is then stretched into the area above the camera list at the rectangle PictureDestRect
 * computes. The PictureState passed in is changed in place: infoView goes from requested to shown,
 * gridIndex is normalised, and snapshotDone is cleared once the snapshot path has been drawn.
 */
#include "session/channel_draw.h"

#include <algorithm>
#include <vector>

#include "platform/trace.h"
#include "session/channel_layout.h"

namespace pallux {

namespace {

// Only a bitmap exactly this wide gets the small caption height; every other width gets
// kCaptionHeight.
constexpr int kCaptionSmallWidth = 176;
constexpr int kCaptionSmallHeight = 12;
constexpr int kCaptionHeight = 24;
// Rows below the title row, two cameras each, so cameras 1 to 32 are listed and the rest of the
// STATUS_SCREEN_ROWS rows stay empty.
constexpr int32_t kStatusRowsOfCameras = 16;

FontPtr CaptionFont(int bitmapWidth, bool rotated) {
  LOGFONT lf;
  lf.lfHeight = bitmapWidth == kCaptionSmallWidth ? kCaptionSmallHeight : kCaptionHeight;
  lf.lfFaceName = u"Arial";
  // The escapement and orientation, given in tenths of a degree, turn the text for a rotated
  // picture.
  if (rotated) {
    lf.lfEscapement = 2700;
    lf.lfOrientation = 900;
  }
  return CreateFontIndirect(lf);
}

}  // namespace

RECT PictureDestRect(const RECT& area, int bitmapWidth, int bitmapHeight, uint32_t zoomFlag) {
  RECT dest;
  if (bitmapWidth <= 0 || bitmapHeight <= 0) return dest;
  if (zoomFlag == 0) return area;
  const int areaWidth = area.right - area.left;
  const int areaHeight = area.bottom - area.top;
  // The margin is taken off both sides; an area narrower than two margins gives zero width.
  int width = std::max(0, areaWidth - 2 * PICTURE_MARGIN);
  // The 64-bit product keeps bitmapHeight * width from overflowing before the division.
  int height = static_cast<int>(static_cast<int64_t>(bitmapHeight) * width / bitmapWidth);
  // A picture taller than the area (a turned one) is fitted to its height
  // instead, so that it neither runs off the top nor covers the camera list.
  if (height > areaHeight) {
    height = std::max(0, areaHeight);
    width = static_cast<int>(static_cast<int64_t>(bitmapWidth) * height / bitmapHeight);
  }
  // Example: area 640x400 and bitmap 352x288 give width 620 and height 507; that is taller than
  // 400, so height becomes 400 and width 352*400/288 = 488, left 76, top 0.
  dest.left = area.left + (areaWidth - width) / 2;
  dest.right = dest.left + width;
  dest.top = area.top + (areaHeight - height) / 2;
  dest.bottom = dest.top + height;
  return dest;
}

RECT GridCellRect(int width, int height, int side, int row, int column) {
  RECT cell;
  if (side <= 0) return cell;
  // Each edge is an integer division of the full size, so neighbouring cells share edges and the
  // last cell ends exactly at the full size; for example, width 100 and side 3 give columns 0-33,
  // 33-66 and 66-100.
  cell.left = column * width / side;
  cell.right = (column + 1) * width / side;
  cell.top = row * height / side;
  cell.bottom = (row + 1) * height / side;
  return cell;
}

int32_t DrawFocusFrame(Dc& bitmapDc, int32_t viewKind, int32_t gridIndex, bool rotated) {
  const int32_t side = GridSide(viewKind);
  if (side == 0) return gridIndex;
  const int32_t last = side * side - 1;
  // gridIndex counts two per cell, so the cell is gridIndex / 2. For example, in the 4 view (last
  // = 3), gridIndex 8 becomes 0 and -1 becomes 6.
  if (gridIndex / 2 > last) gridIndex = 0;
  if (gridIndex < 0) gridIndex = 2 * last;
  const int32_t x = gridIndex / 2;

  int32_t position = x;
  // In a rotated picture, cell x is drawn at the position where RotationOrder lists it; for
  // example, 4-view cell 0 sits at position 1 of {2,0,3,1}, which is row 0, column 1.
  if (rotated) {
    const std::vector<int32_t>& order = RotationOrder(viewKind);
    for (int32_t p = 0; p < static_cast<int32_t>(order.size()); ++p)
      if (order[p] == x) position = p;
  }
  const RECT cell = GridCellRect(bitmapDc.Width(), bitmapDc.Height(), side, position / side, position % side);
  const int t = FOCUS_FRAME_THICKNESS;
  // Four strips of thickness t along the inside of the cell edges form the frame.
  bitmapDc.FillRect({cell.left, cell.top, cell.right, cell.top + t}, FOCUS_FRAME_COLOR);
  bitmapDc.FillRect({cell.left, cell.bottom - t, cell.right, cell.bottom}, FOCUS_FRAME_COLOR);
  bitmapDc.FillRect({cell.left, cell.top, cell.left + t, cell.bottom}, FOCUS_FRAME_COLOR);
  bitmapDc.FillRect({cell.right - t, cell.top, cell.right, cell.bottom}, FOCUS_FRAME_COLOR);
  return gridIndex;
}

void DrawCaption(Dc& bitmapDc, const std::u16string& caption, bool rotated, bool recording) {
  if (caption.empty()) return;
  const int width = bitmapDc.Width();
  FontPtr font = CaptionFont(width, rotated);
  if (!font) return;
  FontPtr old = bitmapDc.SelectFont(font);
  bitmapDc.SetBkColor(CAPTION_BACK_COLOR);
  // In transparent mode the background colour set above is not painted behind the text.
  const int oldMode = bitmapDc.SetBkMode(TRANSPARENT);
  const COLORREF oldColor = bitmapDc.SetTextColor(recording ? CAPTION_RECORDING_COLOR : CAPTION_COLOR);
  if (!rotated) {
    bitmapDc.TextOut(0, 0, caption);
  } else {
    // Right-aligned in a rectangle one caption wider than the picture: the
    // line starts at the right edge and runs down it.
    SIZE extent;
    bitmapDc.GetTextExtent(caption, &extent);
    RECT rect{0, 0, width + extent.cx, extent.cy};
    bitmapDc.DrawText(caption, &rect, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
  }
  // The previous text colour, mode and font are put back in reverse order of setting.
  bitmapDc.SetTextColor(oldColor);
  bitmapDc.SetBkMode(oldMode);
  bitmapDc.SelectFont(old);
}

void DrawCenteredText(Dc& dc, const RECT& rect, const std::u16string& text) {
  RECT r = rect;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void DrawCameraStatus(Dc& dc, const RECT& client, const uint8_t* status, size_t statusBytes) {
  dc.FillRect(client, GetSysColor(COLOR_WINDOW));
  // The height is split into STATUS_SCREEN_ROWS equal rows; a client shorter than that many pixels
  // is only cleared.
  const int rowHeight = (client.bottom - client.top) / STATUS_SCREEN_ROWS;
  if (rowHeight <= 0) return;
  const int middle = (client.left + client.right) / 2;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  RECT title{client.left, client.top, client.right, client.top + rowHeight};
  dc.DrawText(u"Camera Status", &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  for (int32_t row = 1; row <= kStatusRowsOfCameras; ++row) {
    const int top = client.top + row * rowHeight;
    for (int32_t half = 0; half < 2; ++half) {
      // Row r holds cameras 2r-1 and 2r, for example row 3 holds 5 and 6; a camera's status byte
      // is at index camera - 1.
      const int32_t camera = 2 * row - 1 + half;
      // Bytes the recorder did not send show the camera with no status.
      const uint8_t value = status && static_cast<size_t>(camera - 1) < statusBytes ? status[camera - 1] : 0xFF;
      RECT cell{half == 0 ? client.left : middle, top, half == 0 ? middle : client.right, top + rowHeight};
      dc.DrawText(CameraStatusCell(camera, value), &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
  }
}

bool DrawPicture(Dc& windowDc, Dib* bitmap, const PictureInput& in, PictureState* state) {
  const COLORREF background = GetSysColor(COLOR_WINDOW);
  // A requested status screen clears the whole client once; while infoView stays SHOWN, every
  // paint redraws the status screen and returns before any picture is drawn.
  if (state->infoView == INFO_VIEW_REQUESTED) {
    windowDc.FillRect(in.client, background);
    state->infoView = INFO_VIEW_SHOWN;
  }
  if (state->infoView == INFO_VIEW_SHOWN) {
    DrawCameraStatus(windowDc, in.client, in.status, in.statusBytes);
    return false;
  }

  bool drawn = false;
  if (in.pictureShown && bitmap) {
    auto bitmapDc = Dc::CreateCompatible();
    bitmapDc->SelectBitmap(bitmap);
    // Only a multi-view gets the frame, and the normalised gridIndex is stored back into the
    // state; only a single camera gets the caption.
    if (in.viewKind >= 0) state->gridIndex = DrawFocusFrame(*bitmapDc, in.viewKind, state->gridIndex, in.rotated);
    // The caption goes into the bitmap before the copy, so this picture shows it.
    if (in.viewKind < 0) DrawCaption(*bitmapDc, in.caption, in.rotated, in.recording);

    // The picture area ends at the list top; std::max keeps the bottom from lying above the client
    // top.
    const RECT area{in.client.left, in.client.top, in.client.right, std::max(in.client.top, in.listTop)};
    const RECT dest = PictureDestRect(area, bitmap->Width(), bitmap->Height(), in.zoomFlag);
    if (in.zoomFlag != 0) {
      // The four strips around dest are filled with the background, so no part of the area outside
      // the picture is left unpainted.
      windowDc.FillRect({area.left, area.top, area.right, dest.top}, background);
      windowDc.FillRect({area.left, dest.bottom, area.right, area.bottom}, background);
      windowDc.FillRect({area.left, dest.top, dest.left, dest.bottom}, background);
      windowDc.FillRect({dest.right, dest.top, area.right, dest.bottom}, background);
    } else {
      Trace("UiZoomInOutFlag  = %d\n", static_cast<int>(in.zoomFlag));
    }
    // The whole bitmap is stretched into dest, which is the full area when zoomFlag is 0.
    windowDc.StretchBlt(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, *bitmapDc, 0, 0,
                        bitmap->Width(), bitmap->Height());
    drawn = true;
  }
  // The snapshot path is drawn over whatever is shown, even without a picture, and the flag is
  // cleared so that only this paint shows it.
  if (state->snapshotDone) {
    DrawCenteredText(windowDc, in.client, in.snapshotPath);
    state->snapshotDone = 0;
  }
  return drawn;
}

}  // namespace pallux
