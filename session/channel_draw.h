// Drawing of the live view's content: the picture stretched into the area
// above the camera list (with margins and kept proportions, or filling it),
// the camera caption, the focus frame of a multi-view, the snapshot path and
// the camera status screen.
//
// Window thread, with the session's "PaintMutex" held by the caller while
// the session's bitmap is read. Nothing here owns a window or a session:
// the caller hands in what to draw and gets back the state words that the
// drawing changes (gridIndex, infoView, SnapshotDone).
#pragma once

#include <cstdint>
#include <string>

#include "platform/draw.h"
#include "platform/window.h"

namespace pallux {

// Colours as 0x00BBGGRR.
constexpr COLORREF CAPTION_RECORDING_COLOR = 0x0000FF;  // red
constexpr COLORREF CAPTION_COLOR = 0xFF0000;            // blue
constexpr COLORREF CAPTION_BACK_COLOR = 0x80FFFF;       // light yellow (transparent mode: unused)
constexpr COLORREF FOCUS_FRAME_COLOR = 0x0000FF;        // red
constexpr int FOCUS_FRAME_THICKNESS = 2;
constexpr int PICTURE_MARGIN = 10;
constexpr int STATUS_SCREEN_ROWS = 20;

// infoView values.
constexpr uint32_t INFO_VIEW_OFF = 0;
constexpr uint32_t INFO_VIEW_REQUESTED = 1;
constexpr uint32_t INFO_VIEW_SHOWN = 2;

// Where the picture goes in `area`: the whole area when zoomFlag is 0, else
// 10 pixels in from the left and right with the bitmap's proportions kept,
// centred vertically; a picture that would then be taller than the area is
// fitted to the area's height and centred across. An empty rectangle for a
// bitmap without size.
RECT PictureDestRect(const RECT& area, int bitmapWidth, int bitmapHeight, uint32_t zoomFlag);

// Cell (row, column) of an n x n grid over a bitmap of width x height.
RECT GridCellRect(int width, int height, int side, int row, int column);

// Brings gridIndex back into the view (past the last cell -> 0, negative ->
// the last cell) and draws a red frame two pixels wide just inside the
// focused cell. A rotated picture places the cells by the view's rotation
// order. Returns the (normalised) gridIndex; draws nothing for a kind that
// is not a multi-view.
int32_t DrawFocusFrame(Dc& bitmapDc, int32_t viewKind, int32_t gridIndex, bool rotated);

// The camera caption on one line at the top left of the bitmap ("Arial",
// 12 pixels high on a 176-pixel wide picture, 24 otherwise), red while the
// camera records, else blue. Rotated: turned to run down the right edge.
void DrawCaption(Dc& bitmapDc, const std::u16string& caption, bool rotated, bool recording);

// The status screen: "Camera Status" centred in the first of 20 rows, then
// 16 rows with cameras 2i-1 and 2i side by side.
void DrawCameraStatus(Dc& dc, const RECT& client, const uint8_t* status, size_t statusBytes);

// A single line centred in `rect` in the window's text colour.
void DrawCenteredText(Dc& dc, const RECT& rect, const std::u16string& text);

// Everything DrawPicture needs to know about the session.
struct PictureInput {
  RECT client;             // the window's client rectangle
  int listTop = 0;         // top of the camera list box: the picture area ends there
  uint32_t pictureShown = 0;
  uint32_t zoomFlag = 1;   // UiZoomInOutFlag
  int32_t viewKind = -1;   // the multi-view shown, -1 for one camera
  bool rotated = false;
  bool recording = false;  // the stream's recording flag
  std::u16string caption;
  std::u16string snapshotPath;
  const uint8_t* status = nullptr;  // camera status bytes (status screen)
  size_t statusBytes = 0;
};
// The state words DrawPicture reads and changes.
struct PictureState {
  uint32_t infoView = INFO_VIEW_OFF;
  int32_t gridIndex = -1;
  uint32_t snapshotDone = 0;
};

// Draws the window content into `windowDc`. `bitmap` is the session's
// picture (it receives the focus frame and the caption); null or not shown
// draws only the status screen or the snapshot path. Returns true when the
// picture was drawn.
bool DrawPicture(Dc& windowDc, Dib* bitmap, const PictureInput& in, PictureState* state);

}  // namespace pallux
