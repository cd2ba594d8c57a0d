// The synthetic pictures the simulated cameras show: each camera its own
// colours, a bar that moves with the frame time, its name and a clock. A
// picture is a pure function of what is passed in, so a test can render the
// source of any streamed frame again from the frame's time stamp.
//
// Pictures are 24-bit BGR, top row first, width * height * 3 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/time.h"

namespace pallux::sim {

// One camera's picture at `time`.
void RenderCamera(int cameraIndex, const std::string& name, const SYSTEMTIME& time, int width, int height,
                  std::vector<uint8_t>* out);

// A grid of grid x grid cells, cell k showing camera firstCamera + k when
// present[firstCamera + k] (else a dark "NO VIDEO" cell). names and present
// are indexed by camera index.
void RenderMultiView(int grid, int firstCamera, const std::vector<std::string>& names,
                     const std::vector<bool>& present, const SYSTEMTIME& time, int width, int height,
                     std::vector<uint8_t>* out);

// Turns a picture a quarter clockwise: width x height in, height x width out.
void RotateClockwise(const std::vector<uint8_t>& in, int width, int height, std::vector<uint8_t>* out);

// Reverses the row order (top row first <-> bottom row first), in place.
void FlipRows(std::vector<uint8_t>* picture, int width, int height);

}  // namespace pallux::sim
