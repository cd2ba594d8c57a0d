// PNG files of 8-bit RGB pictures (screenshots), through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pallux {

// Writes width x height RGB triples, top row first. False when the size is
// not positive or the file cannot be written (a partial file is removed).
bool WritePngRgb(const std::string& path, const uint8_t* rgb, int width, int height);
// Reads any PNG as RGB triples, top row first. False when the file is
// missing, not a PNG, or larger than 16384 pixels on a side.
bool ReadPngRgb(const std::string& path, std::vector<uint8_t>* rgb, int* width, int* height);

}  // namespace pallux
