// Decoding a CIF and a D1 recorder stream: the front end (envelope, VOL
// rewrite, xvidcore, mask) against libavcodec's MPEG-4 decoder on the same
// frames, single thread, both ending in a packed 24-bit BGR picture. The
// front end's own share is measured apart (everything but the library).
//
// Run: build-*/bin/decode_bench   (a Release build)
//   --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//   --benchmark_report_aggregates_only=true, and compare the _min rows.
#include <benchmark/benchmark.h>
#include <xvid.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <map>
#include <memory>

#include "media/decoder_frame.h"
#include "media/video_decoder.h"
#include "media/vol_header.h"
#include "media/yuv_to_bgr.h"
#include "sim/frames/recorder_frame.h"
#include "tests/media/decoder_fixture.h"

namespace {

using pallux::test::Bytes;
namespace media = pallux::media;

constexpr int kFrames = 50;  // two seconds at 25 frames a second, a key frame each second

struct Stream {
  int width = 0, height = 0;
  std::vector<Bytes> bare;      // stock MPEG-4, as libavcodec gets it
  std::vector<Bytes> recorder;  // form D with a mask trailer, as the front end gets it
  size_t bytes = 0;
};

const Stream& GetStream(int width, int height) {
  static std::map<int, Stream> streams;
  Stream& s = streams[width];
  if (s.bare.empty()) {
    s.width = width;
    s.height = height;
    s.bare = pallux::test::EncodeBare(width, height, kFrames, 25);
    pallux::sim::FrameOptions o;
    o.form = pallux::sim::FrameForm::D;
    const media::MaskRect rect{20, 20, 100, 60};
    o.mask = pallux::sim::MakeMaskBlock(std::span(&rect, 1));
    for (const auto& f : s.bare) {
      s.recorder.push_back(pallux::test::ToRecorderFrame(f, o));
      s.bytes += f.size();
    }
  }
  return s;
}

void SetCounters(benchmark::State& state, const Stream& s) {
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes));
}

void BM_FrontEnd(benchmark::State& state) {
  const Stream& s = GetStream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::unique_ptr<uint8_t[]> block(new uint8_t[media::kDecoderBlockBytes]);
  media::VideoDecoder decoder(block.get());
  media::BitmapInfoHeader in, out;
  in.biWidth = out.biWidth = s.width;
  in.biHeight = out.biHeight = s.height;
  in.biCompression = media::kQ264Tag;
  decoder.Open(&in, &out);
  std::vector<uint8_t> picture(static_cast<size_t>(s.width) * s.height * 3);
  std::vector<Bytes> frames = s.recorder;
  for (auto _ : state) {
    for (auto& f : frames) {
      in.biSizeImage = static_cast<uint32_t>(f.size());
      media::DecompressParams p;
      p.lpbiInput = &in;
      p.lpInput = f.data();
      p.lpbiOutput = &out;
      p.lpOutput = picture.data();
      if (decoder.Decompress(&p) != 0) state.SkipWithError("frame refused");
    }
    benchmark::DoNotOptimize(picture.data());
  }
  SetCounters(state, s);
}

// The front end's own work on the same frames: envelope, scrambled bytes,
// VOL header rewrite in a copy, restore and mask, without the library.
void BM_FrontEndOwnWork(benchmark::State& state) {
  const Stream& s = GetStream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<Bytes> frames = s.recorder;
  std::vector<uint8_t> picture(static_cast<size_t>(s.width) * s.height * 3);
  std::vector<uint8_t> scratch;
  media::PrivacyMask mask;
  for (auto _ : state) {
    for (auto& f : frames) {
      media::FrameLayout l = media::ParseFrame(f.data(), f.size());
      if (l.mask) mask.Load(l.mask, l.maskLength, s.width, s.height);
      const uint8_t* bits = f.data() + l.bitstreamOffset;
      size_t end = 0;
      const size_t vol = media::FindVolBeforeVop(bits, l.BitstreamLength(), 0, &end);
      if (vol != media::kNoPosition) {
        scratch.assign(bits, bits + l.BitstreamLength());
        benchmark::DoNotOptimize(media::StripVolExtensions(scratch.data(), scratch.size(), vol));
      }
      media::RestoreFrame(f.data(), l);
      mask.BlackOut(picture.data(), s.width, s.height);
    }
    benchmark::DoNotOptimize(picture.data());
  }
  SetCounters(state, s);
}

// xvidcore alone on the bare stream, into the same BGR picture.
void BM_Xvidcore(benchmark::State& state) {
  const Stream& s = GetStream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  pallux::test::ReferenceDecoder decoder(s.width, s.height);
  for (auto _ : state) {
    for (const auto& f : s.bare) decoder.Decode(f);
    benchmark::DoNotOptimize(decoder.Picture().data());
  }
  SetCounters(state, s);
}

// xvidcore decoding only: pictures stay in the library's own planes
// (no conversion to BGR), to set against libavcodec without swscale.
void BM_XvidcoreNoConversion(benchmark::State& state) {
  const Stream& s = GetStream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  xvid_dec_create_t create{};
  create.version = XVID_VERSION;
  xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
  xvid_image_t output{};
  output.csp = XVID_CSP_INTERNAL;  // this xvidcore writes nothing for it: decoding alone
  for (auto _ : state) {
    for (const auto& f : s.bare) {
      pallux::test::DecodeUntilPicture(create.handle, f, output);
      benchmark::ClobberMemory();
    }
  }
  SetCounters(state, s);
  xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
}

// xvidcore decoding with its planes copied out, as the front end takes them
// for its own conversion.
void BM_XvidcorePlanes(benchmark::State& state) {
  const Stream& s = GetStream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  xvid_dec_create_t create{};
  create.version = XVID_VERSION;
  xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
  std::vector<uint8_t> planes(media::ContiguousPlanesBytes(s.width, s.height));
  const xvid_image_t output = pallux::test::PlanarOutput(planes.data(), s.width, s.height);
  for (auto _ : state) {
    for (const auto& f : s.bare) pallux::test::DecodeUntilPicture(create.handle, f, output);
    benchmark::DoNotOptimize(planes.data());
  }
  SetCounters(state, s);
  xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
}

// libavcodec's MPEG-4 decoder, one thread, with the conversion to packed
// BGR that the front end's output already includes (swscale, bilinear).
void BM_Libavcodec(benchmark::State& state) {
  const Stream& s = GetStream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const bool convert = state.range(2) != 0;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->thread_count = 1;
  ctx->width = s.width;
  ctx->height = s.height;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    state.SkipWithError("libavcodec cannot open the MPEG-4 decoder");
    return;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  std::vector<uint8_t> picture(static_cast<size_t>(s.width) * s.height * 3);
  std::vector<Bytes> frames = s.bare;
  for (auto& f : frames) f.resize(f.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  for (auto _ : state) {
    for (size_t i = 0; i < frames.size(); ++i) {
      packet->data = frames[i].data();
      packet->size = static_cast<int>(s.bare[i].size());
      if (avcodec_send_packet(ctx, packet) < 0) state.SkipWithError("send_packet failed");
      while (avcodec_receive_frame(ctx, frame) == 0) {
        if (!convert) continue;
        sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   s.width, s.height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* dst[1] = {picture.data()};
        const int stride[1] = {s.width * 3};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
      }
    }
    benchmark::DoNotOptimize(picture.data());
  }
  SetCounters(state, s);
  sws_freeContext(sws);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
}

// The conversion alone, on one decoded picture: the front end's own
// converter against swscale's (bilinear, as above), same planes, same output.
void BM_ConvertOwn(benchmark::State& state) {
  const Stream& s = GetStream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const Bytes planes = pallux::test::DecodePlanes(s.bare[0], s.width, s.height);
  std::vector<uint8_t> picture(static_cast<size_t>(s.width) * s.height * 3);
  const media::PlanarPicture in = media::ContiguousPlanes(planes.data(), s.width, s.height);
  for (auto _ : state) {
    media::ConvertToBgr(in, s.height, s.width, false, picture.data(), s.width * 3);
    benchmark::DoNotOptimize(picture.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ConvertSwscale(benchmark::State& state) {
  const Stream& s = GetStream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const Bytes planes = pallux::test::DecodePlanes(s.bare[0], s.width, s.height);
  const media::PlanarPicture in = media::ContiguousPlanes(planes.data(), s.width, s.height);
  std::vector<uint8_t> picture(static_cast<size_t>(s.width) * s.height * 3);
  SwsContext* sws = sws_getContext(s.width, s.height, AV_PIX_FMT_YUV420P, s.width, s.height, AV_PIX_FMT_BGR24,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
  const uint8_t* src[3] = {in.y, in.u, in.v};
  const int srcStride[3] = {in.yPitch, in.chromaPitch, in.chromaPitch};
  uint8_t* dst[1] = {picture.data()};
  const int dstStride[1] = {s.width * 3};
  for (auto _ : state) {
    sws_scale(sws, src, srcStride, 0, s.height, dst, dstStride);
    benchmark::DoNotOptimize(picture.data());
  }
  state.SetItemsProcessed(state.iterations());
  sws_freeContext(sws);
}

// The machines these run on are shared: with --benchmark_repetitions the
// fastest repetition is the figure least disturbed by other work.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({352, 288})->Args({720, 576})->ComputeStatistics("min", Fastest);
}
void SizesAv(benchmark::internal::Benchmark* b) {
  b->Args({352, 288, 1})->Args({720, 576, 1})->Args({352, 288, 0})->Args({720, 576, 0})->ComputeStatistics("min", Fastest);
}

BENCHMARK(BM_FrontEnd)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xvidcore)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XvidcoreNoConversion)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XvidcorePlanes)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libavcodec)->Apply(SizesAv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertOwn)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertSwscale)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrontEndOwnWork)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace
