// The protocol files we ship produce the byte strings their protocols
// publish. Expected Pelco commands are built here from the published frame
// rules (Pelco-D: FF, address, 4 bytes, sum of bytes 2..6; Pelco-P: A0,
// address - 1, 4 bytes, AF, exclusive-or of bytes 1..7); VISCA ones are
// written out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ptz/dome_protocol.h"
#include "tests/ptz/dome_test_files.h"
#include "tests/support/case_name.h"

namespace pallux {
namespace {

using test::DomeBytes;
using test::Hex;

// The shipped files are opened straight from this folder, not copied into a DomeFolder.
const std::string kShipped = PALLUX_SHIPPED_DOME_DIR;

// The checksum is the sum of bytes 2..6 taken modulo 256. For example, PelcoD(255, 0, 0x10, 0,
// 0x30) sums 255+16+48 = 319, which wraps to 0x3F.
DomeBytes PelcoD(uint8_t address, uint8_t c1, uint8_t c2, uint8_t d1, uint8_t d2) {
  return {0xFF, address, c1, c2, d1, d2, uint8_t(address + c1 + c2 + d1 + d2)};
}

// The dome address is taken as counted from 1 and stored as address - 1. The last byte is the
// exclusive-or of all seven bytes before it. For example, A0 00 00 04 08 00 AF gives A0^AF = 0F,
// ^04 = 0B, ^08 = 03, matching the literal PelcoPPanLeft row.
DomeBytes PelcoP(int domeAddress, uint8_t d1, uint8_t d2, uint8_t d3, uint8_t d4) {
  DomeBytes b = {0xA0, uint8_t(domeAddress - 1), d1, d2, d3, d4, 0xAF};
  uint8_t x = 0;
  // The exclusive-or runs before push_back, so the checksum never covers itself.
  for (uint8_t v : b) x ^= v;
  b.push_back(x);
  return b;
}

// Kind picks which DomeProtocol call produces the bytes under test.
enum class Kind { Move, Advance, PresetGo, PresetSet };

struct ShippedCase {
  const char* name;
  const char* protocol;
  int address;
  int speed;
  Kind kind;
  // builder is read only for Kind::Move; the other kinds pass nullptr.
  test::DomeBuilder builder;
  // index is the advance function number or the zero-based preset index; Move rows leave it 0.
  int index;
  // code is written before each command of the expected bytes, followed by that command's length.
  uint8_t code;
  std::vector<DomeBytes> commands;
};

class ShippedFiles : public ::testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedFiles, ProduceThePublishedBytes) {
  const ShippedCase& c = GetParam();
  DomeProtocol dome(kShipped, c.protocol, c.address, c.speed, 1);
  ASSERT_EQ(dome.GetLoadError(), 0) << c.protocol;
  // result starts at -9, so it equals 0 only if one switch branch set it.
  int result = -9;
  DomeBytes got;
  int len = 0, stop = 0, interval = 0;
  uint8_t* data = nullptr;
  switch (c.kind) {
    case Kind::Move: got = test::Build(dome, c.builder, &result); break;
    case Kind::Advance:
      // Advance has no helper here; its bytes are copied only when the call returns 0.
      result = dome.GetAdvanceCmd(c.index, len, data, stop, interval);
      if (result == 0) got.assign(data, data + len);
      break;
    case Kind::PresetGo: got = test::BuildPreset(dome, c.index, false, &result); break;
    case Kind::PresetSet: got = test::BuildPreset(dome, c.index, true, &result); break;
  }
  ASSERT_EQ(result, 0);
  DomeBytes expected;
  // Each command appears as code, byte count, bytes. ViscaFocusFarInManualMode has two commands,
  // so it expects two such blocks with the same code back to back.
  for (const DomeBytes& cmd : c.commands) {
    expected.push_back(c.code);
    expected.push_back(uint8_t(cmd.size()));
    expected.insert(expected.end(), cmd.begin(), cmd.end());
  }
  // Both sides are compared as hex strings, so a failure prints readable bytes.
  EXPECT_EQ(Hex(got), Hex(expected));
}

constexpr Kind kMove = Kind::Move;

// Rows with literal bytes check the helpers themselves; for example PelcoDStop sums 01+00+00+00+00
// = 01. Speeds map to 0x08 (0), 0x10 (2), 0x20 (3), 0x30 (4) and 0x3F (5) in Pelco, and VISCA puts
// 0x80 + address first. Preset indexes count from 0: index 63 gives preset 0x40, index 2 gives
// preset 3. Go-preset codes are 47 + index (47, 50, 51, 110) and set-preset codes 31 + index. The
// names pelco-d, PD, PP and SV also load.
INSTANTIATE_TEST_SUITE_P(
    Protocols, ShippedFiles,
    ::testing::Values(
        // Pelco-D
        ShippedCase{"PelcoDPanLeftFastest", "PELCO-D", 1, 5, kMove, &DomeProtocol::GetPanLeftCmd, 0, 1,
                    {{0xFF, 0x01, 0x00, 0x04, 0x3F, 0x00, 0x44}}},
        ShippedCase{"PelcoDStop", "PELCO-D", 1, 0, kMove, &DomeProtocol::GetPanStopCmd, 0, 11,
                    {{0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}}},
        ShippedCase{"PelcoDPanRight", "PELCO-D", 2, 3, kMove, &DomeProtocol::GetPanRightCmd, 0, 2,
                    {PelcoD(2, 0x00, 0x02, 0x20, 0x00)}},
        ShippedCase{"PelcoDPanLeftNoStep", "pelco-d", 1, 0, kMove, &DomeProtocol::GetPanLeftCmd, 0, 1,
                    {PelcoD(1, 0x00, 0x04, 0x08, 0x00)}},
        ShippedCase{"PelcoDTiltUp", "PELCO-D", 10, 2, kMove, &DomeProtocol::GetTiltUpCmd, 0, 3,
                    {PelcoD(10, 0x00, 0x08, 0x00, 0x10)}},
        ShippedCase{"PelcoDTiltDownLastAddress", "PD", 255, 4, kMove, &DomeProtocol::GetTiltDownCmd, 0, 4,
                    {PelcoD(255, 0x00, 0x10, 0x00, 0x30)}},
        ShippedCase{"PelcoDTiltStop", "PELCO-D", 7, 0, kMove, &DomeProtocol::GetTiltStopCmd, 0, 11,
                    {PelcoD(7, 0x00, 0x00, 0x00, 0x00)}},
        ShippedCase{"PelcoDZoomIn", "PELCO-D", 1, 0, kMove, &DomeProtocol::GetZoomInCmd, 0, 6,
                    {PelcoD(1, 0x00, 0x20, 0x00, 0x00)}},
        ShippedCase{"PelcoDZoomOut", "PELCO-D", 1, 0, kMove, &DomeProtocol::GetZoomOutCmd, 0, 5,
                    {PelcoD(1, 0x00, 0x40, 0x00, 0x00)}},
        ShippedCase{"PelcoDZoomStop", "PELCO-D", 1, 0, kMove, &DomeProtocol::GetZoomStopCmd, 0, 12,
                    {PelcoD(1, 0x00, 0x00, 0x00, 0x00)}},
        ShippedCase{"PelcoDFocusFar", "PELCO-D", 1, 0, kMove, &DomeProtocol::GetFocusFarCmd, 0, 10,
                    {PelcoD(1, 0x00, 0x80, 0x00, 0x00)}},
        ShippedCase{"PelcoDFocusNear", "PELCO-D", 1, 0, kMove, &DomeProtocol::GetFocusNearCmd, 0, 9,
                    {PelcoD(1, 0x01, 0x00, 0x00, 0x00)}},
        ShippedCase{"PelcoDFocusStop", "PELCO-D", 1, 0, kMove, &DomeProtocol::GetFocusStopCmd, 0, 13,
                    {PelcoD(1, 0x00, 0x00, 0x00, 0x00)}},
        ShippedCase{"PelcoDAutoFocus", "PELCO-D", 1, 0, kMove, &DomeProtocol::GetAutoFocusCmd, 0, 16,
                    {PelcoD(1, 0x00, 0x2B, 0x00, 0x00)}},
        ShippedCase{"PelcoDHomeIsPreset34", "PELCO-D", 1, 0, kMove, &DomeProtocol::GetHomeCmd, 0, 7,
                    {PelcoD(1, 0x00, 0x07, 0x00, 0x22)}},
        ShippedCase{"PelcoDAutoScanIsPreset99", "PELCO-D", 1, 0, Kind::Advance, nullptr, 0, 8,
                    {PelcoD(1, 0x00, 0x07, 0x00, 0x63)}},
        ShippedCase{"PelcoDGoPreset1", "PELCO-D", 1, 0, Kind::PresetGo, nullptr, 0, 47,
                    {PelcoD(1, 0x00, 0x07, 0x00, 0x01)}},
        ShippedCase{"PelcoDGoPreset64", "PELCO-D", 3, 0, Kind::PresetGo, nullptr, 63, 110,
                    {PelcoD(3, 0x00, 0x07, 0x00, 0x40)}},
        ShippedCase{"PelcoDSetPreset3", "PELCO-D", 1, 0, Kind::PresetSet, nullptr, 2, 33,
                    {PelcoD(1, 0x00, 0x03, 0x00, 0x03)}},
        // Pelco-P
        ShippedCase{"PelcoPPanLeft", "PELCO-P", 1, 0, kMove, &DomeProtocol::GetPanLeftCmd, 0, 1,
                    {{0xA0, 0x00, 0x00, 0x04, 0x08, 0x00, 0xAF, 0x03}}},
        ShippedCase{"PelcoPTiltDown", "PELCO-P", 3, 5, kMove, &DomeProtocol::GetTiltDownCmd, 0, 4,
                    {PelcoP(3, 0x00, 0x10, 0x00, 0x3F)}},
        ShippedCase{"PelcoPPanRight", "PP", 32, 2, kMove, &DomeProtocol::GetPanRightCmd, 0, 2,
                    {PelcoP(32, 0x00, 0x02, 0x10, 0x00)}},
        ShippedCase{"PelcoPZoomIn", "PELCO-P", 1, 0, kMove, &DomeProtocol::GetZoomInCmd, 0, 6,
                    {PelcoP(1, 0x00, 0x20, 0x00, 0x00)}},
        ShippedCase{"PelcoPFocusFar", "PELCO-P", 1, 0, kMove, &DomeProtocol::GetFocusFarCmd, 0, 10,
                    {PelcoP(1, 0x01, 0x00, 0x00, 0x00)}},
        ShippedCase{"PelcoPFocusNear", "PELCO-P", 1, 0, kMove, &DomeProtocol::GetFocusNearCmd, 0, 9,
                    {PelcoP(1, 0x02, 0x00, 0x00, 0x00)}},
        ShippedCase{"PelcoPStop", "PELCO-P", 5, 0, kMove, &DomeProtocol::GetPanStopCmd, 0, 11,
                    {PelcoP(5, 0x00, 0x00, 0x00, 0x00)}},
        ShippedCase{"PelcoPAutoScan", "PELCO-P", 1, 0, Kind::Advance, nullptr, 0, 8,
                    {PelcoP(1, 0x20, 0x00, 0x00, 0x00)}},
        ShippedCase{"PelcoPGoPreset5", "PELCO-P", 1, 0, Kind::PresetGo, nullptr, 4, 51,
                    {PelcoP(1, 0x00, 0x07, 0x00, 0x05)}},
        // VISCA
        ShippedCase{"ViscaPanLeftFastest", "VISCA", 1, 5, kMove, &DomeProtocol::GetPanLeftCmd, 0, 1,
                    {{0x81, 0x01, 0x06, 0x01, 0x18, 0x14, 0x01, 0x03, 0xFF}}},
        ShippedCase{"ViscaTiltUpSlowest", "VISCA", 3, 1, kMove, &DomeProtocol::GetTiltUpCmd, 0, 3,
                    {{0x83, 0x01, 0x06, 0x01, 0x02, 0x02, 0x03, 0x01, 0xFF}}},
        ShippedCase{"ViscaPanStop", "VISCA", 1, 0, kMove, &DomeProtocol::GetPanStopCmd, 0, 11,
                    {{0x81, 0x01, 0x06, 0x01, 0x02, 0x02, 0x03, 0x03, 0xFF}}},
        ShippedCase{"ViscaZoomTele", "VISCA", 1, 0, kMove, &DomeProtocol::GetZoomInCmd, 0, 6,
                    {{0x81, 0x01, 0x04, 0x07, 0x02, 0xFF}}},
        ShippedCase{"ViscaZoomWide", "VISCA", 1, 0, kMove, &DomeProtocol::GetZoomOutCmd, 0, 5,
                    {{0x81, 0x01, 0x04, 0x07, 0x03, 0xFF}}},
        ShippedCase{"ViscaZoomStop", "VISCA", 1, 0, kMove, &DomeProtocol::GetZoomStopCmd, 0, 12,
                    {{0x81, 0x01, 0x04, 0x07, 0x00, 0xFF}}},
        ShippedCase{"ViscaFocusFarInManualMode", "VISCA", 2, 0, kMove, &DomeProtocol::GetFocusFarCmd, 0, 10,
                    {{0x82, 0x01, 0x04, 0x38, 0x03, 0xFF}, {0x82, 0x01, 0x04, 0x08, 0x02, 0xFF}}},
        ShippedCase{"ViscaFocusStop", "VISCA", 1, 0, kMove, &DomeProtocol::GetFocusStopCmd, 0, 13,
                    {{0x81, 0x01, 0x04, 0x08, 0x00, 0xFF}}},
        ShippedCase{"ViscaAutoFocus", "VISCA", 1, 0, kMove, &DomeProtocol::GetAutoFocusCmd, 0, 16,
                    {{0x81, 0x01, 0x04, 0x38, 0x02, 0xFF}}},
        ShippedCase{"ViscaHome", "VISCA", 7, 0, kMove, &DomeProtocol::GetHomeCmd, 0, 7,
                    {{0x87, 0x01, 0x06, 0x04, 0xFF}}},
        ShippedCase{"SonyViscaRecall", "SONY VISCA", 1, 0, Kind::PresetGo, nullptr, 3, 50,
                    {{0x81, 0x01, 0x04, 0x3F, 0x02, 0x03, 0xFF}}},
        ShippedCase{"SonyViscaSet", "SV", 1, 0, Kind::PresetSet, nullptr, 0, 31,
                    {{0x81, 0x01, 0x04, 0x3F, 0x01, 0x00, 0xFF}}}),
    pallux::test::CaseName());

TEST(ShippedFiles, ViscaPresetCommandTakesThePresetNumberAtBytes7And8) {
  // The live view sends VISCA presets as preset 1's command with the index
  // written over bytes 7 and 8 of the buffer, as two nibbles.
  DomeProtocol dome(kShipped, "VISCA", 1, 0, 1);
  // The buffer is patched in the test below only because the file reports this flag.
  ASSERT_EQ(dome.GetIsOstVISCA(), 1);
  int len = 0, stop = 0, interval = 0;
  uint8_t* data = nullptr;
  // Index 0 gives preset 1's recall command, whose buffer is written below.
  ASSERT_EQ(dome.GetPresetCmd(0, len, data, stop, interval), 0);
  // The buffer is changed in place. Bytes 7 and 8 count from the start of the framed buffer (code
  // 2F, length 08), and 37 splits into 0x02 and 0x05.
  data[7] = 37 / 16;
  data[8] = 37 % 16;
  EXPECT_EQ(Hex(DomeBytes(data, data + len)), "2F 08 81 01 04 3F 02 02 05 FF");
}

TEST(ShippedFiles, DeclareWhatTheyHold) {
  struct Case {
    const char* protocol;
    int addresses;
    int presets;
    int advance;
    int checksum;
  };
  for (const Case& c : {Case{"PELCO-D", 255, 64, 1, 5}, Case{"PELCO-P", 255, 64, 1, 4},
                        Case{"VISCA", 7, 16, 0, 0}, Case{"SONY VISCA", 7, 16, 0, 0}}) {
    DomeProtocol dome(kShipped, c.protocol, 1, 0, 1);
    ASSERT_EQ(dome.GetLoadError(), 0) << c.protocol;
    EXPECT_EQ(dome.GetAddressCount(), c.addresses) << c.protocol;
    EXPECT_EQ(dome.GetPresetNum(), c.presets) << c.protocol;
    EXPECT_EQ(dome.GetAdvFuncCount(), c.advance) << c.protocol;
    // Each file is expected to report the auto flag exactly when it holds an advance function: 1
    // for the Pelco files and 0 for VISCA.
    EXPECT_EQ(dome.GetIsAuto(), c.advance) << c.protocol;
    EXPECT_EQ(dome.GetChecksumSel(), c.checksum) << c.protocol;
    // All four files declare five pan speeds.
    EXPECT_EQ(dome.GetPanSpeedCount(), 5) << c.protocol;
    for (int cap : {dome.GetIsPan(), dome.GetIsTilt(), dome.GetIsZoom(), dome.GetIsFocus(), dome.GetIsHome(),
                    dome.GetIsAutoFocus(), dome.GetIsPreset()}) {
      EXPECT_EQ(cap, 1) << c.protocol;
    }
    EXPECT_EQ(dome.GetIsLilin(), 0);
  }
}

}  // namespace
}  // namespace pallux
