// The frame envelope, byte by byte: length boundaries, the scrambled bytes,
// the extension chain, and trailers whose length words point outside the
// frame. Frames here are built by hand, not by the simulator.
#include "media/decoder_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/frames/recorder_frame.h"
#include "tests/media/decoder_fixture.h"

namespace pallux::media {
namespace {

using test::Bytes;

void PutWord(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutWords(Bytes& b, std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) PutWord(b, w);
}

uint32_t Sum(const Bytes& b) {
  uint32_t s = 0;
  for (size_t i = 0; i + 8 < b.size(); i += 8) s += b[i];
  return s;
}

Bytes Header(FrameForm form) {
  switch (form) {
    case FrameForm::A: return {0x0A, 0x0B, 0x0C, 0x0D, 0x99};
    case FrameForm::B: return {0x0F, 0x10, 0x11, 0x12, 0x13};
    case FrameForm::C: return {0x05, 0x06, 0x07, 0x08, 0x09};
    case FrameForm::D: return {0x00, 0x01, 0x02, 0x03, 0x04};
    default: return {};
  }
}

// A frame of `total` bytes as a recorder sends it, whose clean (unscrambled)
// bytes are returned in *clean.
Bytes MakeFrame(FrameForm form, size_t total, Bytes* clean) {
  const bool summed = form != FrameForm::C;
  Bytes f = Header(form);
  while (f.size() < total - (summed ? 4 : 0)) f.push_back(static_cast<uint8_t>(0x30 + f.size()));
  *clean = f;
  auto scramble = [](Bytes& b) {
    for (size_t i = 5; i < 21; ++i) b[i] ^= 0xE4;
  };
  if (form == FrameForm::D) {
    PutWord(f, Sum(f));
    if (f.size() > 24) scramble(f);
  } else if (summed) {
    if (f.size() > 24) scramble(f);
    PutWord(f, Sum(f));
  } else if (f.size() > 24) {
    scramble(f);
  }
  return f;
}

TEST(DecoderFrame, ChecksummedFormsNeedThirteenBytes) {
  Bytes twelve = {0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x11, 0x22, 0x33, 0x0A, 0x00, 0x00, 0x00};
  EXPECT_TRUE(ParseFrame(twelve.data(), twelve.size()).refused);
  // 13 bytes: the sum covers F[0] only (offsets below 9 - 8), and the
  // bitstream is the 4 bytes from offset 5.
  Bytes thirteen = {0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x11, 0x22, 0x33, 0x44, 0x0A, 0x00, 0x00, 0x00};
  const FrameLayout l = ParseFrame(thirteen.data(), thirteen.size());
  EXPECT_FALSE(l.refused);
  EXPECT_EQ(l.bitstreamOffset, 5u);
  EXPECT_EQ(l.BitstreamLength(), 4u);
  EXPECT_EQ(l.sumComputed, 10u);
  // A plain frame (no trailers) under 13 bytes is refused too; shorter than
  // a header is plain.
  Bytes shortPlain = {0x0A, 0x0B, 0x0C, 0x0D};
  EXPECT_TRUE(ParseFrame(shortPlain.data(), shortPlain.size()).refused);
}

TEST(DecoderFrame, ScrambledBytesFromTwentyFiveBytes) {
  struct {
    FrameForm form;
    size_t total;
    bool unscrambled;
  } const cases[] = {
      // A and B: 24 or 25 bytes once the checksum is off.
      {FrameForm::A, 28, false}, {FrameForm::A, 29, true}, {FrameForm::B, 28, false}, {FrameForm::B, 29, true},
      // C has no checksum; D unscrambles before it checks the sum.
      {FrameForm::C, 24, false}, {FrameForm::C, 25, true}, {FrameForm::D, 24, false}, {FrameForm::D, 25, true},
  };
  for (const auto& c : cases) {
    Bytes clean;
    Bytes frame = MakeFrame(c.form, c.total, &clean);
    ASSERT_EQ(frame.size(), c.total);
    const Bytes sent = frame;
    FrameLayout l = ParseFrame(frame.data(), frame.size());
    EXPECT_FALSE(l.refused) << static_cast<int>(c.form) << " " << c.total;
    EXPECT_EQ(l.unscrambled, c.unscrambled) << static_cast<int>(c.form) << " " << c.total;
    // What the library reads is the clean bitstream.
    const size_t end = std::min<size_t>(21, clean.size());
    EXPECT_TRUE(std::equal(clean.begin() + 5, clean.begin() + end, frame.begin() + 5)) << c.total;
    RestoreFrame(frame.data(), l);
    EXPECT_EQ(frame, sent);
  }
}

TEST(DecoderFrame, RefusedFormDComesBackAsSent) {
  Bytes clean;
  Bytes frame = MakeFrame(FrameForm::D, 64, &clean);
  frame[40] ^= 0x10;  // a summed byte
  const Bytes sent = frame;
  EXPECT_TRUE(ParseFrame(frame.data(), frame.size()).refused);
  EXPECT_EQ(frame, sent);
}

TEST(DecoderFrame, ExtensionChain) {
  Bytes core(40, 0x5A);
  PutWord(core, Sum(core));  // a plain checksum: the stream is extended
  const size_t coreLength = core.size() - 4;
  struct ChainCase {
    const char* name;
    std::vector<sim::ChainEntry> chain;
    size_t kept;  // chain bytes that stay in the bitstream
  };
  const ChainCase cases[] = {
      {"mask block of 3520", {{sim::ChainBlock::Mask, Bytes(3520, 1)}}, 0},
      {"mask block of 3521 ends the chain", {{sim::ChainBlock::Mask, Bytes(3521, 1)}}, 3521 + 20},
      {"plain and padded blocks", {{sim::ChainBlock::Padded, Bytes(9, 2)}, {sim::ChainBlock::Plain, Bytes(7000, 3)}}, 0},
      {"blocks after an oversized one stay",
       {{sim::ChainBlock::Plain, Bytes(8, 4)}, {sim::ChainBlock::Mask, Bytes(4000, 5)}, {sim::ChainBlock::Plain, Bytes(8, 6)}},
       8 + 20 + 4000 + 20},
  };
  for (const auto& c : cases) {
    sim::FrameOptions o;
    o.form = sim::FrameForm::Plain;
    o.checksum = false;
    o.chain = c.chain;
    Bytes frame = sim::WrapFrame(core, o);
    const FrameLayout l = ParseFrame(frame.data(), frame.size());
    EXPECT_FALSE(l.refused) << c.name;
    // When blocks stay, the inner chain tag stays too and so does the last
    // word counted as the checksum.
    const size_t expected = c.kept == 0 ? coreLength : core.size() + 16 + c.kept - 4;
    EXPECT_EQ(l.length, expected) << c.name;
    EXPECT_EQ(l.extendedVol, c.kept == 0) << c.name;
  }
}

// Length words that point outside the frame end the trailer parsing; nothing
// is read outside the frame (the address sanitizer build checks the reads).
TEST(DecoderFrame, LengthWordsOutsideTheFrameEndTheTrailers) {
  auto scrambledTag = [](Bytes& b) {
    for (uint32_t w : kMaskTag) PutWord(b, w ^ kScrambleWord);
  };
  struct Hostile {
    const char* name;
    Bytes frame;
    size_t length;  // expected stripped length
  };
  std::vector<Hostile> cases;
  {  // M just below L: the tag would start before the frame.
    Bytes f = Header(FrameForm::C);
    f.resize(40, 0x11);
    PutWord(f, 43);
    cases.push_back({"M before the frame", f, 44});
  }
  {  // A mask trailer whose text runs past the end.
    Bytes f = Header(FrameForm::C);
    f.resize(40, 0x11);
    const size_t start = f.size();
    scrambledTag(f);
    PutWords(f, {40000, 0, 0});
    PutWord(f, static_cast<uint32_t>(f.size() - start));
    cases.push_back({"text past the end", f, 40});
  }
  {  // A mask length past the end.
    Bytes f = Header(FrameForm::C);
    f.resize(40, 0x11);
    const size_t start = f.size();
    scrambledTag(f);
    PutWords(f, {0, 9000, 0});
    PutWord(f, static_cast<uint32_t>(f.size() - start));
    cases.push_back({"mask past the end", f, 40});
  }
  {  // Flipped form with X pointing before the frame.
    Bytes f(30, 0x22);
    PutWord(f, 0xFFFFFFF0);
    PutWords(f, {21, 32, 43, 54});
    cases.push_back({"X huge", f, 50});
  }
  {  // Flipped form whose text length runs past the trailer.
    Bytes f(30, 0x22);
    const size_t start = f.size();
    PutWords(f, {101, 202, 303, 404, 0, 0x7FFFFFFF, 0});
    PutWord(f, static_cast<uint32_t>(f.size() - start));
    PutWords(f, {21, 32, 43, 54});
    cases.push_back({"flipped text past the end", f, f.size()});
  }
  {  // A chain block longer than the frame.
    Bytes f(30, 0x33);
    PutWords(f, {142, 153, 164, 175});
    PutWord(f, 0xFFFFFFF0);
    PutWords(f, {1000, 1001, 1002, 1003, 142, 153, 164, 175});
    cases.push_back({"chain block past the start", f, f.size() - 16 - 4});
  }
  for (auto& c : cases) {
    Bytes frame = c.frame;  // exactly sized
    FrameLayout l = ParseFrame(frame.data(), frame.size());
    EXPECT_FALSE(l.refused) << c.name;
    EXPECT_EQ(l.mask, nullptr) << c.name;
    EXPECT_EQ(l.length, c.length) << c.name;
    RestoreFrame(frame.data(), l);
    EXPECT_EQ(frame, c.frame) << c.name;
  }
}

}  // namespace
}  // namespace pallux::media

namespace pallux::media {
namespace {

// The authenticity block (1168 bytes behind its tag) is removed only from
// frames longer than 2192 bytes, and then the end marker before it too.
TEST(DecoderFrame, AuthenticityBlockInFramesOver2192Bytes) {
  for (size_t body : {1003u, 1004u}) {  // frames of 2192 and 2193 bytes
    Bytes f = Header(FrameForm::C);
    f.resize(5 + body, 0x44);
    PutWords(f, {243, 254, 265, 276});
    PutWords(f, {220, 211, 111, 220});
    f.resize(f.size() + 1168 - 16, 0x77);
    const bool removed = body == 1004;
    const FrameLayout l = ParseFrame(f.data(), f.size());
    EXPECT_EQ(l.length, removed ? 5 + body : f.size()) << f.size();
  }
}

}  // namespace
}  // namespace pallux::media
