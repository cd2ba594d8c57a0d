// The snapshot encoder against libjpeg-turbo on the same camera-like
// picture, at quality 100 and 4:2:0, CIF and D1. libjpeg-turbo reads the
// same bottom-up BGR bitmap (row pointers from the top row down) and writes
// into a preallocated buffer; it runs with its SIMD code, once with its
// default (accurate) DCT and once with the fast integer DCT.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "media/jpeg_encoder.h"

namespace {

struct Bitmap {
  int width, height, pitch;
  std::vector<uint8_t> bits;  // bottom-up BGR
};

// Smooth shading, a few hard edges and sensor-like noise: what a camera
// snapshot looks like to an encoder.
Bitmap MakeCameraPicture(int width, int height) {
  Bitmap b{width, height, (width * 3 + 3) / 4 * 4, {}};
  b.bits.assign(static_cast<size_t>(b.pitch) * height, 0);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = b.bits.data() + static_cast<size_t>(b.pitch) * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int n = static_cast<int>((noise >> 24) & 7) - 4;
      const bool wall = (x / 90 + y / 70) % 3 == 0;
      const double shade = 0.5 + 0.5 * std::sin(x / 37.0) * std::cos(y / 53.0);
      const int base = static_cast<int>(60 + 150 * shade) + (wall ? 40 : 0);
      auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
      row[3 * x + 0] = clamp(base - 30 + n);
      row[3 * x + 1] = clamp(base + n);
      row[3 * x + 2] = clamp(base + (wall ? 30 : -10) + n);
    }
  }
  return b;
}

const Bitmap& Picture(int which) {
  static const Bitmap cif = MakeCameraPicture(352, 288);
  static const Bitmap d1 = MakeCameraPicture(720, 576);
  return which == 0 ? cif : d1;
}

void BM_Snapshot(benchmark::State& state) {
  const Bitmap& p = Picture(static_cast<int>(state.range(0)));
  pallux::media::JpegEncoder encoder(100);
  std::vector<uint8_t> out(pallux::media::JpegEncoder::MaxFileSize(p.width, p.height));
  uint32_t length = 0;
  for (auto _ : state) {
    if (!encoder.Encode(p.bits.data(), out.data(), out.size(), p.width, p.height, &length)) {
      state.SkipWithError("encode failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = length;
  state.SetItemsProcessed(state.iterations());
}

void LibjpegTurbo(benchmark::State& state, J_DCT_METHOD method) {
  const Bitmap& p = Picture(static_cast<int>(state.range(0)));
  std::vector<uint8_t> out(pallux::media::JpegEncoder::MaxFileSize(p.width, p.height));
  std::vector<JSAMPROW> rows(p.height);
  for (int y = 0; y < p.height; ++y) {
    rows[y] = const_cast<uint8_t*>(p.bits.data()) + static_cast<size_t>(p.pitch) * (p.height - 1 - y);
  }
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned long length = 0;
  for (auto _ : state) {
    unsigned char* mem = out.data();
    length = out.size();
    jpeg_mem_dest(&info, &mem, &length);
    info.image_width = static_cast<JDIMENSION>(p.width);
    info.image_height = static_cast<JDIMENSION>(p.height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    info.dct_method = method;
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 2;
    jpeg_start_compress(&info, TRUE);
    jpeg_write_scanlines(&info, rows.data(), static_cast<JDIMENSION>(p.height));
    jpeg_finish_compress(&info);
    benchmark::DoNotOptimize(mem);
  }
  jpeg_destroy_compress(&info);
  state.counters["bytes"] = static_cast<double>(length);
  state.SetItemsProcessed(state.iterations());
}

void BM_LibjpegTurboIslow(benchmark::State& state) { LibjpegTurbo(state, JDCT_ISLOW); }
void BM_LibjpegTurboIfast(benchmark::State& state) { LibjpegTurbo(state, JDCT_IFAST); }

}  // namespace

// Argument 0: CIF 352 x 288; 1: D1 720 x 576.
BENCHMARK(BM_Snapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibjpegTurboIslow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibjpegTurboIfast)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
