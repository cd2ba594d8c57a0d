// PNG through libpng's simplified interface, which reports every failure as
// a return value (no longjmp reaches our code).
#include "platform/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace pallux {

namespace {
// The cap keeps the pixel buffer at most 16384 * 16384 * 3 = 805,306,368 bytes.
constexpr uint32_t kMaxSide = 16384;
}

bool WritePngRgb(const std::string& path, const uint8_t* rgb, int width, int height) {
  if (!rgb || width <= 0 || height <= 0) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The row stride of width * 3 bytes means the rows are packed with no padding.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb, width * 3, nullptr)) {
    png_image_free(&image);
    std::remove(path.c_str());
    return false;
  }
  return true;
}

bool ReadPngRgb(const std::string& path, std::vector<uint8_t>* rgb, int* width, int* height) {
  if (!rgb || !width || !height) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Sizes are checked before any pixel memory is allocated.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return false;
  }
  // Setting the format after the header is read asks libpng to convert whatever is stored into
  // three 8-bit channels.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  *rgb = std::move(pixels);
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}

}  // namespace pallux
