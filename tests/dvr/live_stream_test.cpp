/*
 * Tests the pieces the live stream is built from. RecvBlock has to rebuild a block whose size is
 * announced up front and whose bytes arrive as packets of one opcode, writing into a buffer of
 * fixed capacity. The parsers read video and audio headers that may be short, the live mask is
 * narrowed to a view or built from per-camera status bytes, the grid index follows view changes,
 * and camera lists and camera records are decoded. The RecvBlock cases run against a FakePeer that
 * sends one more packet after the block, so the test can check that the channel stopped exactly at
 * the block's end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dvr/camera_list.h"
#include "dvr/dvr_opcodes.h"
#include "dvr/frame_ring.h"
#include "dvr/live_mask.h"
#include "tests/dvr/fake_dvr.h"
#include "tests/dvr/wire_test_util.h"

namespace pallux::test {
namespace {

// Byte i is seed + 7·i, wrapping mod 256 (seed 1 gives 1, 8, 15, …), so packets with different
// seeds differ and a shifted or misplaced byte changes the comparison.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

// `size` is what the caller announces to RecvBlock, `packets` are the payloads the peer actually
// sends, and `result` is the BlockResult the call must return.
struct BlockCase {
  const char* name;
  uint32_t size;          // announced
  std::vector<Bytes> packets;  // payloads the peer sends after the header
  uint32_t packetOpcode;
  bool dropAtEnd;         // the peer closes after its packets
  BlockResult result;
};

class RecvBlockCase : public ::testing::TestWithParam<BlockCase> {};

// The destination is 16 bytes longer than the capacity passed and is filled with 0xAA, so a write
// past the stored size, or any write at all on a discard, shows up as a changed guard byte.
TEST_P(RecvBlockCase, StoresOnlyWhatFitsAndStaysInStep) {
  const BlockCase& c = GetParam();
  // Unless the case drops, the peer sends a "next" packet after the block and then reads from the
  // client, which keeps the connection open until the client shuts its side down.
  FakePeer peer([&](PeerConnection& conn) {
    for (const Bytes& p : c.packets) conn.Send(Packet(c.packetOpcode, p));
    if (c.dropAtEnd) {
      conn.Close();
      return;
    }
    conn.Send(Packet(OP_CMD_VIDEO_REQ1, Text("next")));  // what follows the block
    conn.Read(1, 2000);
  });
  auto ch = std::make_unique<CmdChannel>();
  ch->socket = ConnectTo(peer);
  constexpr size_t kCapacity = 16384;
  Bytes dest(kCapacity + 16, 0xAA);
  EXPECT_EQ(RecvBlock(ch.get(), OP_CMD_VIDEO_REQ1, c.size, dest.data(), kCapacity), c.result);

  Bytes all;
  for (const Bytes& p : c.packets) all.insert(all.end(), p.begin(), p.end());
  if (c.result == BlockResult::Stored) {
    // In "last_packet_too_long" the packets carry 7000 bytes for an announced 5000, so only the
    // first 5000 must be stored and everything after them must still be 0xAA.
    EXPECT_TRUE(std::equal(all.begin(), all.begin() + c.size, dest.begin()));
    EXPECT_TRUE(std::all_of(dest.begin() + c.size, dest.end(), [](uint8_t b) { return b == 0xAA; }));
  } else if (c.result == BlockResult::Discarded) {
    EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](uint8_t b) { return b == 0xAA; }));
  }
  // Only a stored or discarded block leaves the channel in step: the very next packet must be the
  // peer's "next", which proves every byte of the block was read off the socket.
  if (c.result == BlockResult::Stored || c.result == BlockResult::Discarded) {
    ASSERT_EQ(RecvCmdPkt(ch.get()), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ch->RecvPayload())), "next");
  }
  // Shutting down first ends the peer's pending read so WaitDone can return, and the handle is
  // closed only after the peer has finished.
  SocketShutdown(ch->socket);
  EXPECT_TRUE(peer.WaitDone(5000));
  SocketClose(ch->socket);
}

// The cases sit around the 16384 capacity: exactly 16384 bytes are stored, while 16385 bytes are
// discarded whole. Opcode 40 in place of the 41 used elsewhere gives WrongOpcode, and a close
// partway through gives RecvFailed.
INSTANTIATE_TEST_SUITE_P(
    Blocks, RecvBlockCase,
    ::testing::Values(
        BlockCase{"split_in_three", 9000, {Pattern(4000, 1), Pattern(4000, 2), Pattern(1000, 3)}, 41, false,
                  BlockResult::Stored},
        BlockCase{"exactly_a_slot", 16384, {Pattern(16000, 1), Pattern(384, 2)}, 41, false, BlockResult::Stored},
        BlockCase{"last_packet_too_long", 5000, {Pattern(4000, 1), Pattern(3000, 2)}, 41, false,
                  BlockResult::Stored},
        BlockCase{"one_byte_over_a_slot", 16385, {Pattern(16000, 1), Pattern(385, 2)}, 41, false,
                  BlockResult::Discarded},
        BlockCase{"far_over", 100000, {Pattern(40000, 1), Pattern(40000, 2), Pattern(20000, 3)}, 41, false,
                  BlockResult::Discarded},
        BlockCase{"other_opcode_inside", 9000, {Pattern(4000, 1)}, 40, false, BlockResult::WrongOpcode},
        BlockCase{"drop_inside", 9000, {Pattern(4000, 1)}, 41, true, BlockResult::RecvFailed}),
    CaseName());

// Cutting the payload to 20 bytes keeps frameSize but reads recording and liveMask as 0 rather
// than failing, and a 3-byte audio header parses as 0.
TEST(VideoHeader, ShortPayloadReadsMissingWordsAsZero) {
  const Bytes full = FrameHeader(1234, 0, 40, 1, 0xF0F0);
  const VideoHeader h = ParseVideoHeader(full.data(), full.size());
  EXPECT_EQ(h.frameSize, 1234u);
  EXPECT_EQ(h.recording, 1u);
  EXPECT_EQ(h.liveMask, 0xF0F0u);
  EXPECT_EQ(h.time.wYear, 2008);
  const VideoHeader cut = ParseVideoHeader(full.data(), 20);
  EXPECT_EQ(cut.frameSize, 1234u);
  EXPECT_EQ(cut.recording, 0u);
  EXPECT_EQ(cut.liveMask, 0u);
  EXPECT_EQ(ParseAudioHeader(full.data(), 3), 0u);
}

struct MaskCase {
  const char* name;
  uint32_t mask;
  int32_t view;
  uint32_t expected;
};

class NarrowMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(NarrowMask, KeepsTheViewsCameras) {
  EXPECT_EQ(NarrowLiveMask(GetParam().mask, GetParam().view), GetParam().expected);
}

// Views 0, 1 and 2 keep the low 4, 9 and 16 bits. View 3 keeps the upper half moved down, so
// 0xABCD1234 becomes 0xABCD. View 4 and -1 return the mask unchanged.
INSTANTIATE_TEST_SUITE_P(Views, NarrowMask,
                         ::testing::Values(MaskCase{"four", 0xFFFFFFFF, 0, 0xF}, MaskCase{"nine", 0xFFFFFFFF, 1, 0x1FF},
                                           MaskCase{"sixteen", 0xFFFFFFFF, 2, 0xFFFF},
                                           MaskCase{"upper", 0xABCD1234, 3, 0xABCD},
                                           MaskCase{"single_camera", 0xABCD1234, 4, 0xABCD1234},
                                           MaskCase{"no_selection", 0x80000001, -1, 0x80000001}),
                         CaseName());

TEST(LiveMask, FromStatusCountsNormalAndRecordingCameras) {
  uint8_t status[CAMERA_STATUS_BYTES] = {};
  std::memset(status, CAMERA_STATUS_LOST, sizeof status);
  status[0] = CAMERA_STATUS_NORMAL;
  status[5] = CAMERA_STATUS_RECORDING;
  status[6] = CAMERA_STATUS_INACTIVE;
  status[31] = CAMERA_STATUS_NORMAL;
  status[32] = CAMERA_STATUS_NORMAL;  // beyond the 32 cameras of a mask
  // Bits 0, 5 and 31 come from the normal, recording and normal cameras, which gives 0x1 + 0x20 +
  // 0x80000000 = 0x80000021. Lost and inactive cameras set no bit, and index 32 is never read.
  EXPECT_EQ(LiveMaskFromStatus(status), 0x80000021u);
}

TEST(GridIndex, FollowsTheFirstLiveCameraAndTheUpperViewThenComesBack) {
  std::atomic<uint32_t> seen{0};
  uint8_t status[CAMERA_STATUS_BYTES];
  std::memset(status, CAMERA_STATUS_LOST, sizeof status);
  status[19] = CAMERA_STATUS_RECORDING;  // camera 20
  GridState grid;
  // With mask 0b1000 the lowest live bit is 3, so in the four view the index becomes 6.
  UpdateGridIndex(&grid, 0b1000, MULTI_VIEW_4, status, &seen);
  EXPECT_EQ(grid.gridIndex, 6);  // twice the lowest live bit
  // The switch to the sixteen view increments `seen` once and clears the index.
  UpdateGridIndex(&grid, 0b1000, MULTI_VIEW_16, status, &seen);
  EXPECT_EQ(seen.load(), 1u);
  EXPECT_EQ(grid.gridIndex, -1);  // chosen afresh on the next header
  UpdateGridIndex(&grid, 0b0100, MULTI_VIEW_16, status, &seen);
  EXPECT_EQ(grid.gridIndex, 4);
  // In the upper view the index comes from the status bytes, not the mask: index 19 is the only
  // recording camera, so the index is 19 − 16 = 3, and the previous index 4 is kept in
  // savedGridIndex.
  UpdateGridIndex(&grid, 0b0100, MULTI_VIEW_17_32, status, &seen);
  EXPECT_EQ(grid.gridIndex, 3);  // camera 20 is the fourth of 17..32
  EXPECT_EQ(grid.savedGridIndex, 4);
  // Leaving the upper view restores the saved 4 and clears savedGridIndex back to -1.
  UpdateGridIndex(&grid, 0b0100, MULTI_VIEW_9, status, &seen);
  EXPECT_EQ(grid.gridIndex, 4);
  EXPECT_EQ(grid.savedGridIndex, -1);
}

// The offsets show 64-byte names followed by 4-byte present flags: at 2048 for the 32 cameras of
// version 8200, and at 4096 for the 64 cameras of version 8300.
TEST(CameraList, LayoutFollowsTheVersionAndTheCheckNeedsOnePresentCamera) {
  auto list = std::make_unique<CameraList>();
  Bytes old(CAMERA_LIST_OLD_BYTES, 0);
  std::memcpy(old.data() + 64, "Gate", 4);
  // The list is refused when no camera's flag is set, even though a name is filled in.
  EXPECT_FALSE(StoreCameraList(list.get(), 8200, old.data(), old.size()));  // all flags 0
  old[2048 + 4] = 1;
  EXPECT_TRUE(StoreCameraList(list.get(), 8200, old.data(), old.size()));
  EXPECT_EQ(list->Count(), 32u);
  EXPECT_STREQ(list->Name(1), "Gate");
  EXPECT_TRUE(list->Present(1));
  EXPECT_FALSE(list->Present(0));

  Bytes fresh(CAMERA_LIST_NEW_BYTES + 100, 'x');  // longer than the layout, names unterminated
  std::memset(fresh.data() + 4096, 0, 256);
  fresh[4096 + 4 * 63] = 1;
  // The extra 100 bytes past the layout are ignored. Names of unterminated 'x' come back as 63
  // characters, and an index past the count gives an empty name.
  EXPECT_TRUE(StoreCameraList(list.get(), 8300, fresh.data(), fresh.size()));
  EXPECT_EQ(list->Count(), 64u);
  EXPECT_TRUE(list->Present(63));
  EXPECT_EQ(std::strlen(list->Name(0)), 63u);
  EXPECT_STREQ(list->Name(64), "");
}

TEST(CameraRecord, NeedsAllSevenWords) {
  const Bytes record = Cat({Le32(3), Le32(1), Le32(103), Le32(203), Le32(1), Le32(0x1FF), Le32(7)});
  CameraRecord r;
  // 24 bytes is six words, one short of the seven needed; after the refused parse CurrentCamera
  // reads -1.
  EXPECT_FALSE(ParseCameraRecord(record.data(), 24, &r));
  EXPECT_EQ(r.CurrentCamera, -1);
  ASSERT_TRUE(ParseCameraRecord(record.data(), record.size(), &r));
  EXPECT_EQ(r.CurrentCamera, 3);
  EXPECT_EQ(r.CameraPtz, 1u);
  EXPECT_EQ(r.CameraId, 103);
  EXPECT_EQ(r.CameraAddr, 203);
  EXPECT_EQ(r.cameraAudio, 1u);
  EXPECT_EQ(r.PtzMenuBitMask, 0x1FFu);
  EXPECT_EQ(r.cameraOption, 7u);
}

}  // namespace
}  // namespace pallux::test
