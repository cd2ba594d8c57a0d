// What drawing one live frame costs: the stretch of a decoded CIF picture
// onto the picture area and its caption, each against a peer in the same
// run (a plain copy of the same bytes, a fill of the same box).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/draw.h"

namespace pallux {
namespace {

struct Target {
  std::unique_ptr<Dib> dib = Dib::Create(480, 568);
  std::unique_ptr<Dc> dc = Dc::CreateCompatible();
  Target() { dc->SelectBitmap(dib.get()); }
};

void BM_StretchDibCifToScreen(benchmark::State& state) {
  Target t;
  auto picture = Dib::Create(352, 288);
  for (size_t i = 0; i < picture->SizeBytes(); ++i) picture->Bits()[i] = static_cast<uint8_t>(i * 7);
  for (auto _ : state) {
    t.dc->StretchDib(10, 96, 460, 376, *picture, 0, 0, 352, 288);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 460 * 376 * 3);
}
BENCHMARK(BM_StretchDibCifToScreen);

// Peer: copying the destination's bytes row by row, no scaling.
void BM_CopySameBytes(benchmark::State& state) {
  std::vector<uint8_t> from(460 * 3 * 376), to(480 * 3 * 568);
  for (auto _ : state) {
    for (int y = 0; y < 376; ++y) std::memcpy(&to[(96 + y) * 480 * 3 + 30], &from[y * 460 * 3], 460 * 3);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 460 * 376 * 3);
}
BENCHMARK(BM_CopySameBytes);

void BM_CaptionText(benchmark::State& state) {
  Target t;
  LOGFONT lf;
  lf.lfHeight = 24;
  t.dc->SelectFont(CreateFontIndirect(lf));
  t.dc->SetBkMode(TRANSPARENT);
  for (auto _ : state) {
    t.dc->TextOut(0, 0, u"Camera 01 Front Door");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CaptionText);

// Peer: filling the caption's box.
void BM_FillCaptionBox(benchmark::State& state) {
  Target t;
  SIZE size;
  LOGFONT lf;
  lf.lfHeight = 24;
  t.dc->SelectFont(CreateFontIndirect(lf));
  t.dc->GetTextExtent(u"Camera 01 Front Door", &size);
  for (auto _ : state) {
    t.dc->FillRect({0, 0, size.cx, size.cy}, RGB(255, 255, 128));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillCaptionBox);

}  // namespace
}  // namespace pallux
