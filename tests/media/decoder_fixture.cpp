/*
 * Builds moving test pictures, encodes them with the simulator's recorder encoder, and wraps the
 * bare streams as recorder frames. It also decodes the same bare streams straight through xvidcore
 * as a reference. MakePicture feeds EncodeBare. ToRecorderFrame turns one bare frame into what the
 * decoder under test receives, while ReferenceDecoder (BGR) or DecodePlanes (planar) decode the
 * bare frame for comparison. Both decode paths loop through DecodeUntilPicture.
 * FirstPixelDifference reports where two BGR pictures first disagree.
 */
#include "tests/media/decoder_fixture.h"

#include <xvid.h>

#include <cstdio>

#include "media/vol_header.h"
#include "media/yuv_to_bgr.h"

namespace pallux::test {

Bytes MakePicture(int width, int height, int t) {
  Bytes p(static_cast<size_t>(width) * height * 3);
  // The 32-pixel square moves 7 columns per frame and wraps within width - 32, so it stays inside
  // the picture; widths of 32 or less use modulus 1 and pin it at column 0. Example: width 176, t
  // 30 gives 210 % 144 = 66.
  const int sx = (t * 7) % (width > 32 ? width - 32 : 1);
  const int sy = (t * 5) % (height > 32 ? height - 32 : 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* px = &p[(static_cast<size_t>(y) * width + x) * 3];
      const bool square = x >= sx && x < sx + 32 && y >= sy && y < sy + 32;
      px[0] = static_cast<uint8_t>(square ? 250 : (x * 255) / width);
      px[1] = static_cast<uint8_t>(square ? 240 : (y * 255) / height);
      // This ramp shifts with t, so consecutive frames differ even away from the square.
      px[2] = static_cast<uint8_t>(square ? 30 : ((x + y + t * 3) * 2) & 0xFF);
    }
  }
  return p;
}

std::vector<Bytes> EncodeBare(int width, int height, int count, int keyInterval) {
  auto encoder = sim::RecorderEncoder::Open(width, height, 25, 80, keyInterval);
  std::vector<Bytes> out;
  // An encoder that fails to open yields an empty list rather than a partial one.
  if (!encoder) return out;
  for (int t = 0; t < count; ++t) out.push_back(encoder->EncodeBitstream(MakePicture(width, height, t), false));
  return out;
}

Bytes ToRecorderFrame(const Bytes& bare, const sim::FrameOptions& options) {
  Bytes bitstream = bare;
  // The extensions go into the bitstream before wrapping, so the envelope encloses the extended
  // VOL headers.
  if (sim::FormHasExtendedVol(options)) sim::AddVolExtensions(bitstream);
  return sim::WrapFrame(bitstream, options);
}

ReferenceDecoder::ReferenceDecoder(int width, int height, bool flipped)
    : width_(width), height_(height), flipped_(flipped), picture_(static_cast<size_t>(width) * height * 3, 0x55) {
  xvid_gbl_init_t init{};
  init.version = XVID_VERSION;
  // Return codes are not checked here; the destructor only destroys a non-null handle.
  xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  xvid_dec_create_t create{};
  create.version = XVID_VERSION;
  xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
  handle_ = create.handle;
}

ReferenceDecoder::~ReferenceDecoder() {
  if (handle_) xvid_decore(handle_, XVID_DEC_DESTROY, nullptr, nullptr);
}

const Bytes& ReferenceDecoder::Decode(const Bytes& bitstream) {
  xvid_image_t output{};
  output.csp = XVID_CSP_BGR | (flipped_ ? XVID_CSP_VFLIP : 0);
  output.plane[0] = picture_.data();
  output.stride[0] = width_ * 3;
  // Returns picture_ even when nothing was decoded, with its previous contents.
  DecodeUntilPicture(handle_, bitstream, output);
  return picture_;
}

void DecodeUntilPicture(void* handle, const Bytes& bitstream, const xvid_image_t& output) {
  size_t pos = 0;
  while (pos < bitstream.size()) {
    xvid_dec_frame_t frame{};
    frame.version = XVID_VERSION;
    frame.bitstream = const_cast<uint8_t*>(bitstream.data() + pos);
    frame.length = static_cast<int>(bitstream.size() - pos);
    frame.output = output;
    xvid_dec_stats_t stats{};
    stats.version = XVID_VERSION;
    const int used = xvid_decore(handle, XVID_DEC_DECODE, &frame, &stats);
    // Stops when the library consumed nothing or reported a picture type (I-VOP or above); other
    // results, such as a header-only step, only advance past the consumed bytes.
    if (used < 1 || stats.type >= XVID_TYPE_IVOP) break;
    pos += static_cast<size_t>(used);
  }
}

xvid_image_t PlanarOutput(uint8_t* planes, int width, int height) {
  const media::PlanarPicture layout = media::ContiguousPlanes(planes, width, height);
  xvid_image_t output{};
  output.csp = XVID_CSP_PLANAR;
  output.plane[0] = const_cast<uint8_t*>(layout.y);
  output.plane[1] = const_cast<uint8_t*>(layout.u);
  output.plane[2] = const_cast<uint8_t*>(layout.v);
  output.stride[0] = layout.yPitch;
  output.stride[1] = output.stride[2] = layout.chromaPitch;
  return output;
}

Bytes DecodePlanes(const Bytes& bitstream, int width, int height) {
  Bytes planes(media::ContiguousPlanesBytes(width, height));
  xvid_dec_create_t create{};
  create.version = XVID_VERSION;
  xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
  // A decoder of its own per call means no state from earlier streams carries over, so the
  // bitstream must start decodable on its own.
  DecodeUntilPicture(create.handle, bitstream, PlanarOutput(planes.data(), width, height));
  xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
  return planes;
}

std::string FirstPixelDifference(const Bytes& a, const Bytes& b, int width) {
  if (a.size() != b.size()) return "sizes differ";
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    const size_t px = i / 3;
    char text[128];
    // i / 3 is the pixel index; for example width 176 and i 530 give pixel 176, row 1 col 0.
    std::snprintf(text, sizeof text, "row %zu col %zu: %02x %02x %02x vs %02x %02x %02x", px / width, px % width,
                  a[px * 3], a[px * 3 + 1], a[px * 3 + 2], b[px * 3], b[px * 3 + 1], b[px * 3 + 2]);
    return text;
  }
  return "";
}

}  // namespace pallux::test
