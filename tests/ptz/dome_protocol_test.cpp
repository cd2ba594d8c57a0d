// Reading dome protocol files and resolving their byte tokens.
#include "ptz/dome_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/trace.h"
#include "tests/ptz/dome_test_files.h"
#include "tests/support/case_name.h"

namespace pallux {
namespace {

using test::Build;
using test::BuildPreset;
using test::CommandSection;
using test::DomeBytes;
using test::DomeFolder;
using test::Hex;

// Turns every capability flag on, so the command sections that follow are read. The
// DomeCapabilities test shows a Zoom In section left empty when no zoom flag is set.
const char* const kAllCaps =
    "[IS SUPPLE]\nZOOM=1\nFOCUS=1\nHOME=1\nAUTO FOCUS=1\nPRESET=1\nAUTO=1\nTILT=1\nPAN=1\n\n";

// Builds an [ADDR] section whose No line is the count of values and whose ADDR VALUE keys are
// numbered from 1, so address n maps to values[n-1]. For example, Addr({"01", "7B"}) gives address
// 2 the value 0x7B.
std::string Addr(const std::vector<std::string>& values) {
  std::string s = "[ADDR]\nNo=" + std::to_string(values.size()) + "\n";
  for (size_t i = 0; i < values.size(); ++i) s += "ADDR VALUE " + std::to_string(i + 1) + "=" + values[i] + "\n";
  return s + "\n";
}

// Builds a [PT SPEED] section with one command byte per step (Cmd Byte No=1). Speed No comes from
// the pan list, so the tilt list is expected to be the same length. The stop list becomes STOP
// TIME lines, one per step.
std::string PtSpeed(const std::vector<std::string>& pan, const std::vector<std::string>& tilt,
                    const std::vector<int>& stop) {
  std::string s = "[PT SPEED]\nSpeed No=" + std::to_string(pan.size()) + "\nCmd Byte No=1\n";
  for (size_t i = 0; i < pan.size(); ++i) s += "PAN SPEED LOW " + std::to_string(i + 1) + " CMD 1=" + pan[i] + "\n";
  for (size_t i = 0; i < tilt.size(); ++i) s += "TILT SPEED LOW " + std::to_string(i + 1) + " CMD 1=" + tilt[i] + "\n";
  for (size_t i = 0; i < stop.size(); ++i) s += "STOP TIME " + std::to_string(i + 1) + "=" + std::to_string(stop[i]) + "\n";
  return s + "\n";
}

// The values are written as given; the tests then read First as the 1-based position of the first
// summed byte.
std::string Checksum(int sel, int first, int subtract) {
  return "[CHECKSUM]\nSel=" + std::to_string(sel) + "\nFirst=" + std::to_string(first) +
         "\nSubtract=" + std::to_string(subtract) + "\n\n";
}

// Preset i gets the value (firstValue + i - 1) & 0xFF in two hex digits, so Presets(8, 0x11)
// writes 0x11 through 0x18. The mask keeps a 300-entry table at two digits, with 256 written as
// 00.
std::string Presets(int count, int firstValue = 1) {
  std::string s = "[PRESET]\nNo=" + std::to_string(count) + "\n";
  // Holds the longest line written, "PRESET 300=2B" plus newline, with room to spare.
  char line[40];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "PRESET %d=%02X\n", i, (firstValue + i - 1) & 0xFF);
    s += line;
  }
  return s + "\n";
}

// The tokens are a sync byte, the address, two command bytes, the pan speed token PS1, a tilt byte
// and the checksum.
const std::vector<std::string> kPelcoPanLeft = {"FF", "Addr", "00", "04", "PS1", "00", "Sum"};

// --- token resolution -------------------------------------------------------

struct SumCase {
  const char* name;
  int sel;
  // The byte the checksum token is expected to become.
  uint8_t last;
};

class PelcoLikeChecksum : public ::testing::TestWithParam<SumCase> {};

// Address 1 gives 0x01, and at step 0 PS1 takes step 1 of the pan table, 0x20. The output starts
// with the action code and the byte count 7.
TEST_P(PelcoLikeChecksum, SumCoversFirstToTheByteBeforeIt) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) + PtSpeed({"20"}, {"20"}, {0}) + Checksum(GetParam().sel, 2, 1) +
                  CommandSection("[Pan Left Start]", {kPelcoPanLeft}));
  auto dome = folder.Load(1, 0);
  const DomeBytes expected = {DOME_PAN_LEFT, 7, 0xFF, 0x01, 0x00, 0x04, 0x20, 0x00, GetParam().last};
  EXPECT_EQ(Build(*dome, &DomeProtocol::GetPanLeftCmd), expected);
}

// The covered bytes 01 00 04 20 00 sum to 0x25. Sel 3 gives 0x100 - 0x25 = 0xDB, Sel 12 gives 0x25
// ^ 0xA5 = 0x80, and Sel 0 leaves the byte 00.
INSTANTIATE_TEST_SUITE_P(Kinds, PelcoLikeChecksum,
                         ::testing::Values(SumCase{"Sum", 5, 0x25}, SumCase{"TwosComplement", 3, 0xDB},
                                           SumCase{"SumXorA5", 12, 0x80}, SumCase{"NoCalculator", 0, 0x00}),
                         pallux::test::CaseName());

// Sum is byte 1 and First is 2, so the covered range is empty. On that empty range, Sel 1 yields
// 0xFF and Sel 5 yields 0.
TEST(DomeTokens, SumBeforeTheFirstCoveredByteCoversNothing) {
  for (const auto& [sel, expected] : {std::pair{1, 0xFF}, std::pair{5, 0x00}}) {
    DomeFolder folder;
    folder.Protocol(kAllCaps + Addr({"01"}) + Checksum(sel, 2, 1) +
                    CommandSection("[Home]", {{"Sum", "Addr", "33"}}));
    auto dome = folder.Load();
    EXPECT_EQ(Build(*dome, &DomeProtocol::GetHomeCmd), (DomeBytes{DOME_HOME, 3, uint8_t(expected), 0x01, 0x33}))
        << "kind " << sel;
  }
}

TEST(DomeTokens, ChecksumNeverCoversItselfOrBytesBehindIt) {
  // First 0 and Subtract -3 would reach before the command and past the
  // checksum byte; only the bytes before it count.
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) + Checksum(5, 0, -3) +
                  CommandSection("[Home]", {{"10", "20", "Sum", "40"}}));
  auto dome = folder.Load();
  // The sum is 0x10 + 0x20 = 0x30; the 0x40 behind the checksum is not added.
  EXPECT_EQ(Build(*dome, &DomeProtocol::GetHomeCmd), (DomeBytes{DOME_HOME, 4, 0x10, 0x20, 0x30, 0x40}));
}

struct SpeedCase {
  const char* name;
  int speed;
  // The expected results of PS1, PS5, TS2 and ZS4, in that order.
  DomeBytes bytes;  // PS1 PS5 TS2 ZS4
};

class DomeSpeedTokens : public ::testing::TestWithParam<SpeedCase> {};

// At step 0 each token uses its own step: PS1 gives 0x11, PS5 gives 0x15, TS2 gives 0x22 and ZS4
// gives 0x34. At step 3 all four use step 3 of their own table.
TEST_P(DomeSpeedTokens, CurrentStepWinsOverTheTokensOwnStep) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) + PtSpeed({"11", "12", "13", "14", "15"}, {"21", "22", "23", "24", "25"}, {}) +
                  "[ZOOM SPEED]\nSpeed No=5\nZOOM SPEED LOW 1 CMD 1=31\nZOOM SPEED LOW 2 CMD 1=32\n"
                  "ZOOM SPEED LOW 3 CMD 1=33\nZOOM SPEED LOW 4 CMD 1=34\nZOOM SPEED LOW 5 CMD 1=35\n\n" +
                  CommandSection("[Zoom In Start]", {{"PS1", "PS5", "TS2", "ZS4", "PS6"}}));
  auto dome = folder.Load(1, GetParam().speed);
  DomeBytes expected = {DOME_ZOOM_IN, 5};
  expected.insert(expected.end(), GetParam().bytes.begin(), GetParam().bytes.end());
  expected.push_back(0x00);  // "PS6" is no speed token and no hexadecimal byte
  EXPECT_EQ(Build(*dome, &DomeProtocol::GetZoomInCmd), expected);
}

// Steps 9 and -2 fall outside the five-entry tables and give the same bytes as step 0.
INSTANTIATE_TEST_SUITE_P(Steps, DomeSpeedTokens,
                         ::testing::Values(SpeedCase{"NoStep", 0, {0x11, 0x15, 0x22, 0x34}},
                                           SpeedCase{"Step3", 3, {0x13, 0x13, 0x23, 0x33}},
                                           SpeedCase{"StepOutsideTablesIsNone", 9, {0x11, 0x15, 0x22, 0x34}},
                                           SpeedCase{"NegativeStepIsNone", -2, {0x11, 0x15, 0x22, 0x34}}),
                         pallux::test::CaseName());

struct AdvCase {
  const char* name;
  const char* token;
  // The value written for preset 1, which the preset-based ADV tokens read.
  int presetValue;
  // The resolved byte, or -1 when the token is not recognised.
  int expected;
};

class DomeAdvValues : public ::testing::TestWithParam<AdvCase> {};

// Address 2 has the value 0x7B (123). That gives '1', '2' and '3' for ADV1 to ADV3, 0xF3 for ADV4,
// 0xD8 for ADV21 as the low byte of 123 << 3 = 0x3D8, and 0xFB for ADV27 as 0x7B + 0x80.
TEST_P(DomeAdvValues, FromAddressValue123AndPresetOne) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01", "7B"}) + Presets(1, GetParam().presetValue));
  auto dome = folder.Load(2);
  EXPECT_EQ(dome->ResolveAdvValue(GetParam().token), GetParam().expected);
}

// A preset value of 42 gives the tens digit '4' for ADV6 and the units digit '2' for ADV7. ADV29,
// a bare "ADV" and the ADX prefix all give -1.
INSTANTIATE_TEST_SUITE_P(
    Tokens, DomeAdvValues,
    ::testing::Values(AdvCase{"Hundreds", "ADV1", 0, '1'}, AdvCase{"Tens", "ADV2", 0, '2'},
                      AdvCase{"Units", "ADV3", 0, '3'}, AdvCase{"F0Units", "ADV4", 0, 0xF3},
                      AdvCase{"Bcd", "ADV5", 0, 0x12}, AdvCase{"AddrShift3", "ADV21", 0, 0xD8},
                      AdvCase{"AddrHigh", "ADV22", 0, 0x07}, AdvCase{"Addr80", "ADV27", 0, 0xFB},
                      AdvCase{"Addr40", "ADV26", 0, 0xBB}, AdvCase{"PresetLow", "ADV25", 2, 14},
                      AdvCase{"PresetHigh", "ADV25", 9, 12}, AdvCase{"PresetTens", "ADV6", 42, '4'},
                      AdvCase{"PresetUnits", "ADV7", 42, '2'}, AdvCase{"HexHigh", "ADV9", 42, '8'},
                      AdvCase{"HexLow", "ADV10", 42, 'E'}, AdvCase{"PresetHex", "ADV15", 42, 'A'},
                      AdvCase{"RemotePan", "ADV16", 0, 0x80}, AdvCase{"Unknown", "ADV29", 0, -1},
                      AdvCase{"NoNumber", "ADV", 0, -1}, AdvCase{"NotAdv", "ADX1", 0, -1}),
    pallux::test::CaseName());

// Address 5 gives '5' as the units digit. ADV29 and a bare ADV resolve to -1 and are written as
// 0xFF, and with address 0 even ADV3 resolves to -1.
TEST(DomeTokens, AdvWithoutAddressOrUnknownBecomesFF) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"05"}) + CommandSection("[Home]", {{"ADV3", "ADV29", "ADV"}}));
  auto dome = folder.Load(1);
  EXPECT_EQ(Build(*dome, &DomeProtocol::GetHomeCmd), (DomeBytes{DOME_HOME, 3, '5', 0xFF, 0xFF}));
  EXPECT_EQ(folder.Load(0)->ResolveAdvValue("ADV3"), -1);
}

// Address 2 gives 0x02 and ADV27 gives 0x82. Address 300 lies past the two-entry table, so its
// value is 0 and ADV27 gives 0x80.
TEST(DomeTokens, AddressesPastTheTableResolveToZero) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01", "02"}) + CommandSection("[Home]", {{"Addr", "ADV27"}}));
  EXPECT_EQ(Build(*folder.Load(2), &DomeProtocol::GetHomeCmd), (DomeBytes{DOME_HOME, 2, 0x02, 0x82}));
  EXPECT_EQ(Build(*folder.Load(300), &DomeProtocol::GetHomeCmd), (DomeBytes{DOME_HOME, 2, 0x00, 0x80}));
}

// --- presets ------------------------------------------------------------------

class DomePresets : public ::testing::Test {
 protected:
  void SetUp() override {
    // Preset Go has two commands; the second mixes P with ADV20 and PS1. There is no [PT SPEED]
    // section, so PS1 becomes 00.
    folder.Protocol(kAllCaps + Addr({"01"}) + Checksum(5, 2, 1) + Presets(8, 0x11) +
                    CommandSection("[Preset Set]", {{"FF", "Addr", "00", "03", "00", "P", "Sum"}}) +
                    CommandSection("[Preset Go]", {{"FF", "Addr", "00", "07", "00", "P", "Sum"},
                                                   {"A0", "P", "ADV20", "PS1"}}));
    dome = folder.Load(1);
  }
  DomeFolder folder;
  std::unique_ptr<DomeProtocol> dome;
};

TEST_F(DomePresets, FirstPresetIsReadAsWritten) {
  // The Go code is 0x2F plus the index and the Set code is 0x1F plus the index. The Go sum is
  // 01+00+07+00+11 = 0x19 and the Set sum is 01+00+03+00+11 = 0x15. The second Go entry repeats
  // the code 0x2F.
  EXPECT_EQ(Hex(BuildPreset(*dome, 0)), "2F 07 FF 01 00 07 00 11 19 2F 04 A0 11 51 00");
  EXPECT_EQ(Hex(BuildPreset(*dome, 0, true)), "1F 07 FF 01 00 03 00 11 15");
  EXPECT_EQ(dome->GetPresetNum(), 8);
}

TEST_F(DomePresets, LaterPresetsGetTheirValueAndAFreshChecksum) {
  // Preset index 5 is preset 6, value 0x16; ADV bytes keep preset 1's value.
  EXPECT_EQ(Hex(BuildPreset(*dome, 5)), "34 07 FF 01 00 07 00 16 1E 34 04 A0 16 51 00");
  // Index 3 gives code 0x32 and value 0x14, and the sum is 01+07+14 = 0x1C.
  EXPECT_EQ(Hex(BuildPreset(*dome, 3)), "32 07 FF 01 00 07 00 14 1C 32 04 A0 14 51 00");
  // Index 7 gives Set code 0x1F + 7 = 0x26 and value 0x18, and the sum is 01+03+18 = 0x1C.
  EXPECT_EQ(Hex(BuildPreset(*dome, 7, true)), "26 07 FF 01 00 03 00 18 1C");
}

TEST_F(DomePresets, PresetsTheFileDoesNotDefineSendNothing) {
  for (int index : {-1, 8, 255, 256, 1000}) {
    // Starting from -9 proves the builder writes 0 for indexes outside 0 to 7.
    int result = -9;
    EXPECT_TRUE(BuildPreset(*dome, index, false, &result).empty()) << index;
    EXPECT_EQ(result, 0) << index;
  }
}

// No=300 is clamped to 256, and preset 256 has the value (0 + 255) & 0xFF = 0xFF. The Go code 0x2F
// + 255 wraps to 0x2E in a byte.
TEST(DomePresetCount, AboveTheTableIsTakenAs256) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) + Presets(300, 0) + CommandSection("[Preset Set]", {{"P"}}) +
                  CommandSection("[Preset Go]", {{"Addr", "P"}}));
  auto dome = folder.Load();
  EXPECT_EQ(dome->GetPresetNum(), 256);
  EXPECT_EQ(BuildPreset(*dome, 255), (DomeBytes{uint8_t(255 + 47), 2, 0x01, 0xFF}));
}

// --- builders -----------------------------------------------------------------

TEST(DomeBuilders, EntriesFollowOneAnotherWithTheirActionCode) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) + PtSpeed({"01"}, {"01"}, {250}) +
                  CommandSection("[Pan Stop]", {{"1", "2", "3", "4", "5"}, {"A", "B", "C", "D", "E", "F", "10"}}) +
                  CommandSection("[Tilt Stop]", {{"77"}}));
  auto dome = folder.Load();
  int len = 0, stop = 0, interval = 0;
  uint8_t* data = nullptr;
  ASSERT_EQ(dome->GetPanStopCmd(len, data, stop, interval), 0);
  EXPECT_EQ(len, 16);
  // Len 16 is 2+5+2+7: two entries, each with its own code 0x0B. Single characters and "10" are
  // read as hex. The trailing 00 is the buffer byte just past len.
  EXPECT_EQ(Hex(DomeBytes(data, data + kDomeDataSize)).substr(0, 16 * 3 + 2),
            "0B 05 01 02 03 04 05 0B 07 0A 0B 0C 0D 0E 0F 10 00");
  // At speed step 0, the stop time is taken from STOP TIME 1.
  EXPECT_EQ(stop, 250);
  EXPECT_EQ(interval, kDomeCommandInterval);
  // Tilt Stop shares action code 11 with Pan Stop.
  EXPECT_EQ(Build(*dome, &DomeProtocol::GetTiltStopCmd), (DomeBytes{DOME_PT_STOP, 1, 0x77}));
}

struct CodeCase {
  const char* name;
  const char* header;
  test::DomeBuilder builder;
  // The action code expected at the head of the entry.
  uint8_t code;
};

class DomeActionCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(DomeActionCodes, EachBuilderReadsItsOwnSection) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) + CommandSection(GetParam().header, {{"Addr", "5A"}}));
  auto dome = folder.Load();
  // Every case uses the entry Addr 5A, which becomes 01 5A at address 1.
  EXPECT_EQ(Build(*dome, GetParam().builder), (DomeBytes{GetParam().code, 2, 0x01, 0x5A}));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, DomeActionCodes,
    ::testing::Values(CodeCase{"PanLeft", "[Pan Left Start]", &DomeProtocol::GetPanLeftCmd, 1},
                      CodeCase{"PanRight", "[Pan Right Start]", &DomeProtocol::GetPanRightCmd, 2},
                      CodeCase{"TiltUp", "[Tilt Up Start]", &DomeProtocol::GetTiltUpCmd, 3},
                      CodeCase{"TiltDown", "[Tilt Down Start]", &DomeProtocol::GetTiltDownCmd, 4},
                      CodeCase{"ZoomOut", "[Zoom Out Start]", &DomeProtocol::GetZoomOutCmd, 5},
                      CodeCase{"ZoomIn", "[Zoom In Start]", &DomeProtocol::GetZoomInCmd, 6},
                      CodeCase{"Home", "[Home]", &DomeProtocol::GetHomeCmd, 7},
                      CodeCase{"FocusNear", "[Focus Near Start]", &DomeProtocol::GetFocusNearCmd, 9},
                      CodeCase{"FocusFar", "[Focus Far Start]", &DomeProtocol::GetFocusFarCmd, 10},
                      CodeCase{"PanStop", "[Pan Stop]", &DomeProtocol::GetPanStopCmd, 11},
                      CodeCase{"TiltStop", "[Tilt Stop]", &DomeProtocol::GetTiltStopCmd, 11},
                      CodeCase{"ZoomStop", "[Zoom Stop]", &DomeProtocol::GetZoomStopCmd, 12},
                      CodeCase{"FocusStop", "[Focus Stop]", &DomeProtocol::GetFocusStopCmd, 13},
                      CodeCase{"AutoFocus", "[Auto Focus]", &DomeProtocol::GetAutoFocusCmd, 16}),
    pallux::test::CaseName());

// Only the speed step chooses the stop time. Step 0 and the out-of-range step 9 both take entry 1
// (10), and steps 4 and 5 take 40 and 50.
TEST(DomeBuilders, StopTimeIsTheCurrentSpeedStepsEntry) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01", "02", "03", "04", "05", "06", "07"}) +
                  PtSpeed({"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "5"}, {10, 20, 30, 40, 50}) +
                  CommandSection("[Pan Stop]", {{"00"}}));
  for (const auto& [address, speed, expected] :
       {std::tuple{1, 4, 40}, std::tuple{7, 0, 10}, std::tuple{7, 5, 50}, std::tuple{2, 9, 10}}) {
    int stop = -1;
    Build(*folder.Load(address, speed), &DomeProtocol::GetPanStopCmd, nullptr, &stop);
    EXPECT_EQ(stop, expected) << "address " << address << " speed " << speed;
  }
}

TEST(DomeBuilders, RefuseWithoutAddressAndLeaveOutputsOfEmptyActions) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) + CommandSection("[Home]", {{"01"}}));
  // Loading with address 0 makes every builder refuse.
  auto none = folder.Load(0);
  int result = 0;
  EXPECT_TRUE(Build(*none, &DomeProtocol::GetHomeCmd, &result).empty());
  EXPECT_EQ(result, -1);
  EXPECT_EQ(none->LastRefusal(), DomeRefusal::NoAddress);

  int stop = -1;
  // Focus Far has no section, so it succeeds with an empty output.
  EXPECT_TRUE(Build(*folder.Load(1), &DomeProtocol::GetFocusFarCmd, &result, &stop).empty());
  EXPECT_EQ(result, 0) << "an action without commands succeeds with nothing to send";
  EXPECT_EQ(stop, -7) << "and leaves the stop time as it was";
}

// Slot 1 is dropped for its "-" name even though [Advance NONE] exists, and slot 2 is dropped
// because [Advance MISSING] does not exist. Names are upper-cased and cut to 15 characters.
TEST(DomeBuilders, AdvanceFunctionsComeFromAutoGoSlots) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) +
                  "[AUTO GO]\nNo=4\nStr 1=-\nStrMap 1=NONE\nStr 2=Tour\nStrMap 2=MISSING\n"
                  "Str 3=Scan\nStrMap 3=Scan\nStr 4=A name longer than fifteen\nStrMap 4=Two\n\n" +
                  CommandSection("[Advance NONE]", {{"EE"}}) + CommandSection("[Advance Scan]", {{"Addr", "99"}}) +
                  CommandSection("[Advance Two]", {{"22"}}));
  auto dome = folder.Load();
  ASSERT_EQ(dome->GetAdvFuncCount(), 2) << "the '-' slot and the slot without a section take no place";
  EXPECT_STREQ(dome->GetAdvFuncName(0), "SCAN");
  EXPECT_STREQ(dome->GetAdvFuncName(1), "A NAME LONGER T");
  int len = 0, stop = 0, interval = 0;
  uint8_t* data = nullptr;
  ASSERT_EQ(dome->GetAdvanceCmd(0, len, data, stop, interval), 0);
  EXPECT_EQ(DomeBytes(data, data + len), (DomeBytes{DOME_ADVANCE, 2, 0x01, 0x99}));
  ASSERT_EQ(dome->GetAdvanceCmd(1, len, data, stop, interval), 0);
  EXPECT_EQ(DomeBytes(data, data + len), (DomeBytes{DOME_ADVANCE, 1, 0x22}));
  // Indexes past the two kept functions, below zero or far beyond any table are all refused.
  for (int k : {2, -1, 256, 100000}) {
    EXPECT_EQ(dome->GetAdvanceCmd(k, len, data, stop, interval), -1) << k;
    EXPECT_EQ(dome->LastRefusal(), DomeRefusal::NoSuchFunction);
  }
}

// --- the reading rules on whole files -------------------------------------------

struct SectionCase {
  const char* name;
  std::string section;  // the text standing for [Pan Right Start]
  // The command count expected from GetCommandCount for pan right.
  int count;
  // The built output in hex; an empty string means no entry at all.
  const char* bytes;    // pan-right entries
};

class DomeSectionRules : public ::testing::TestWithParam<SectionCase> {};

TEST_P(DomeSectionRules, PanRight) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) + GetParam().section);
  auto dome = folder.Load();
  EXPECT_EQ(dome->GetCommandCount(DOME_PAN_RIGHT), GetParam().count);
  EXPECT_EQ(Hex(Build(*dome, &DomeProtocol::GetPanRightCmd)), GetParam().bytes);
}

// Keys and headers match regardless of case, 0x02 is accepted, and unrelated lines between byte
// keys are skipped.
INSTANTIATE_TEST_SUITE_P(
    Files, DomeSectionRules,
    ::testing::Values(
        SectionCase{"AsWritten", "[Pan Right Start]\nCmd No=1\nCMD 1=3\nCMD 1_1=FF\nCMD 1_2=Addr\nCMD 1_3=0x02\n", 1,
                    "02 03 FF 01 02"},
        SectionCase{"LowerCaseKeysAndHeader", "[pan right start]\ncmd no=1\ncmd 1=3\ncmd 1_1=ff\ncmd 1_2=addr\ncmd 1_3=02\n",
                    1, "02 03 FF 01 02"},
        SectionCase{"OtherLinesBetweenByteKeys", "[Pan Right Start]\nCmd No=1\nCMD 1=2\nNOTE=x\nCMD 1_1=FF\nCMD 1_2=02\n", 1,
                    "02 02 FF 02"},
        SectionCase{"BlanksAroundEqualsFailTheSection",
                    "[Pan Right Start]\nCmd No=1\nCMD 1=3\nCMD 1_1=FF\nCMD 1_2 = Addr\nCMD 1_3=02\n", 1, "02 03 FF 00 00"},
        SectionCase{"BlankLineBeforeSecondByteFailsTheSection",
                    "[Pan Right Start]\nCmd No=1\nCMD 1=3\nCMD 1_1=FF\n\nCMD 1_2=Addr\nCMD 1_3=02\n", 1, "02 03 FF 00 00"},
        SectionCase{"BlankBeforeHeaderEnd", "[Pan Right Start] \nCmd No=1\nCMD 1=1\nCMD 1_1=FF\n", 0, ""},
        SectionCase{"LineOf100BytesIsTwoLines",
                    "[Pan Right Start]\nCmd No=1\nCMD 1=1\n" + std::string(96, 'X') + "=1\nCMD 1_1=AB\n", 1, "02 01 00"},
        SectionCase{"MoreCommandsThanTheTableHolds",
                    "[Pan Right Start]\nCmd No=9\nCMD 1=1\nCMD 1_1=01\nCMD 2=1\nCMD 2_1=02\nCMD 3=1\nCMD 3_1=03\n"
                    "CMD 4=1\nCMD 4_1=04\nCMD 5=1\nCMD 5_1=05\nCMD 6=1\nCMD 6_1=06\n",
                    5, "02 01 01 02 01 02 02 01 03 02 01 04 02 01 05"},
        SectionCase{"NegativeByteCountIsEmpty", "[Pan Right Start]\nCmd No=1\nCMD 1=-5\n", 1, "02 00"}),
    pallux::test::CaseName());

TEST(DomeSectionRules, CommandsLongerThanTheirRecordAreRefused) {
  // The second command declares 25 bytes, past the limit for movement commands.
  std::string section = "[Pan Right Start]\nCmd No=2\nCMD 1=1\nCMD 1_1=01\nCMD 2=25\n";
  for (int j = 1; j <= 25; ++j) section += "CMD 2_" + std::to_string(j) + "=" + std::to_string(j % 10) + "\n";
  // The Go command has 21 bytes, one more than its record allows.
  std::string preset = "[Preset Go]\nCmd No=1\nCMD 1=21\n";
  for (int j = 1; j <= 21; ++j) preset += "CMD 1_" + std::to_string(j) + "=P\n";
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) + Presets(2) + CommandSection("[Preset Set]", {{"P"}}) + preset + "\n" +
                  section + "\n" + CommandSection("[Home]", {std::vector<std::string>(19, "AA")}) +
                  CommandSection("[Pan Stop]", {std::vector<std::string>(20, "BB")}));
  auto dome = folder.Load();
  int result = 0;
  Build(*dome, &DomeProtocol::GetPanRightCmd, &result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(dome->LastRefusal(), DomeRefusal::CommandTooLong);
  int len = 0, stop = 0, interval = 0;
  uint8_t* data = nullptr;
  EXPECT_EQ(dome->GetPanRightCmd(len, data, stop, interval), -1);
  // The refusal stops the build after the first entry, so len stays at 3, the two header bytes
  // plus one byte.
  EXPECT_EQ(len, 3) << "the entry before the refused command stays";
  EXPECT_EQ(Build(*dome, &DomeProtocol::GetHomeCmd).size(), 21u) << "19 bytes are allowed";
  Build(*dome, &DomeProtocol::GetPanStopCmd, &result);
  EXPECT_EQ(result, -1) << "20 bytes are not, for movements";
  BuildPreset(*dome, 1, false, &result);
  EXPECT_EQ(result, -1) << "a preset command longer than its record";
  // Preset Set is built normally: index 1 gives code 0x1F + 1 with the value of preset 2.
  EXPECT_EQ(BuildPreset(*dome, 1, true), (DomeBytes{DOME_PRESET_SET_BASE + 1, 1, 0x02}));
}

TEST(DomeSectionRules, FailedStopSectionsSendNothingFailedStartsKeepTheirCount) {
  // This text declares two bytes but gives one before a blank line, which fails the section.
  const std::string broken = "Cmd No=1\nCMD 1=2\nCMD 1_1=FF\n\n";
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) + "[Tilt Stop]\n" + broken + "[Tilt Up Start]\n" + broken);
  auto dome = folder.Load();
  // A failed stop section is left with zero commands, while a failed start section keeps its count
  // and sends FF 00.
  EXPECT_EQ(dome->GetTiltStopCmdCount(), 0);
  EXPECT_TRUE(Build(*dome, &DomeProtocol::GetTiltStopCmd).empty());
  EXPECT_EQ(Hex(Build(*dome, &DomeProtocol::GetTiltUpCmd)), "03 02 FF 00");
}

TEST(DomeAddrSection, NoMustBeTheFirstKeyLine) {
  struct Case {
    const char* text;
    int count;
    int value;
  };
  // "No" read before any value line counts; value lines before "No" or behind a bracketed line are
  // not found.
  for (const Case& c : {Case{"[ADDR]\nNo=2\nADDR VALUE 1=11\nADDR VALUE 2=22\n", 2, 0x22},
                        // skipped before "No", but the value searches start above it and stop there
                        Case{"[ADDR]\n[X]=1\nNo=2\nADDR VALUE 1=11\nADDR VALUE 2=22\n", 2, 0},
                        Case{"[ADDR]\nADDR VALUE 1=11\nNo=2\nADDR VALUE 2=22\n", 0, 0},
                        Case{"[ADDR]\nNo=999\nADDR VALUE 1=11\nADDR VALUE 2=22\n", 255, 0x22},
                        Case{"[ADDR]\nNo=3\nADDR VALUE 1=11\nADDR VALUE 2=22\n[X]=1\nADDR VALUE 3=33\n", 3, 0x22},
                        // the first line whose key matches under the comparison rule wins
                        Case{"[ADDR]\nNo=2\nADDR VALUE 1=11\nADDR VALUE 2=22\nADDR VALUE 2=99\n", 2, 0x22},
                        Case{"[ADDR]\nNo=2\nADDR VALUE 1=11\nADDR VALUE R=44\nADDR VALUE 2=99\n", 2, 0x44},
                        Case{"[ADDR]\nNo=2\nADDR VALUE 1=11\nADDR@VALUE@2=55\nADDR VALUE 2=99\n", 2, 0x55},
                        Case{"[ADDR]\nNo=2\nADDR VALUE 1=11\nADDR VALUE 22=66\nADDR VALUE B=77\n", 2, 0}}) {
    DomeFolder folder;
    folder.Protocol(c.text);
    auto dome = folder.Load(2);
    EXPECT_EQ(dome->GetAddressCount(), c.count) << c.text;
    EXPECT_EQ(dome->GetAddressValue(2), c.value) << c.text;
  }
}

// Address strings of up to four characters are kept; a five-character string is stored as empty.
TEST(DomeAddrSection, StringsLongerThanFourAreLeftEmpty) {
  DomeFolder folder;
  folder.Protocol("[ADDR]\nNo=2\nADDR VALUE 1=01\nADDR VALUE 2=02\nADDR STRING 1=D001\nADDR STRING 2=D0002\n");
  auto dome = folder.Load();
  EXPECT_STREQ(dome->GetAddressString(1), "D001");
  EXPECT_STREQ(dome->GetAddressString(2), "");
}

// The expected zoom-speed flag of 1 shows the earlier ZOOM SPEEDD line is taken over the later
// ZOOM SPEED=0. With no ZOOM key, the Zoom In section is not read.
TEST(DomeCapabilities, FlagsGateSectionsAndQueriesWantOne) {
  DomeFolder folder;
  folder.Protocol("[IS SUPPLE]\nZOOM SPEEDD=1\nZOOM SPEED=0\npan=2\nTILT=1\nfocus=1\nPRESET=1\n\n" + Addr({"01"}) +
                  CommandSection("[Pan Right Start]", {{"01"}}) + CommandSection("[Zoom In Start]", {{"02"}}) +
                  "[PRESET]\nNo=0\n\n");
  auto dome = folder.Load();
  EXPECT_EQ(dome->GetCapabilityFlag(DOME_CAP_ZOOM_SPEED), 1);
  EXPECT_EQ(dome->GetIsPan(), 0) << "a flag of 2 is not set";
  EXPECT_EQ(dome->GetCommandCount(DOME_PAN_RIGHT), 1) << "but it gates its sections";
  EXPECT_EQ(dome->GetIsZoom(), 0);
  EXPECT_EQ(dome->GetCommandCount(DOME_ZOOM_IN), 0);
  EXPECT_EQ(dome->GetIsTilt(), 1);
  EXPECT_EQ(dome->GetIsFocus(), 1);
  EXPECT_EQ(dome->GetIsPreset(), 1);
  EXPECT_EQ(dome->GetPresetNum(), 0);
  EXPECT_EQ(dome->GetIsHome() + dome->GetIsAuto() + dome->GetIsAutoFocus(), 0);
}

// The lines "First 2" around First do not replace it. The sum covers 01 and 07, giving 08.
TEST(DomeChecksumSection, FirstTwoChangesNothing) {
  const std::string rest = Addr({"01"}) + CommandSection("[Home]", {{"FF", "Addr", "07", "Sum"}});
  DomeFolder a, b;
  a.Protocol(kAllCaps + std::string("[CHECKSUM]\nSel=5\nFirst=2\nSubtract=1\n\n") + rest);
  b.Protocol(kAllCaps + std::string("[CHECKSUM]\nSel=5\nFirst 2=1\nFirst=2\nFirst 2=9\nSubtract=1\n\n") + rest);
  auto da = a.Load();
  auto db = b.Load();
  EXPECT_EQ(Hex(Build(*da, &DomeProtocol::GetHomeCmd)), "07 04 FF 01 07 08");
  EXPECT_EQ(Build(*db, &DomeProtocol::GetHomeCmd), Build(*da, &DomeProtocol::GetHomeCmd));
  EXPECT_EQ(db->GetChecksumFirst(), 2);
  // The load traces its checksum settings, with Subtract as the last line.
  EXPECT_EQ(LastTraceLine(), "Dome.Subtract=1\n");
}

// Nine speed steps are cut to five and twenty baud rates to ten, so index 9 is BAUD 10 = 12000.
TEST(DomeTableSizes, CountsAboveCapacityAreCut) {
  std::string speeds = "[PT SPEED]\nSpeed No=9\nCmd Byte No=1\n";
  std::string bauds = "[BAUD RATE]\nNo=20\n";
  for (int i = 1; i <= 9; ++i) {
    speeds += "PAN SPEED LOW " + std::to_string(i) + " CMD 1=0" + std::to_string(i) + "\nTILT SPEED LOW " +
              std::to_string(i) + " CMD 1=1\nSTOP TIME " + std::to_string(i) + "=5\n";
  }
  for (int i = 1; i <= 20; ++i) bauds += "BAUD " + std::to_string(i) + "=" + std::to_string(1200 * i) + "\n";
  DomeFolder folder;
  folder.Protocol(speeds + "\n" + bauds);
  auto dome = folder.Load();
  EXPECT_EQ(dome->GetPanSpeedCount(), 5);
  EXPECT_EQ(dome->GetTiltSpeedCount(), 5);
  EXPECT_EQ(dome->GetBaudCount(), 10);
  EXPECT_EQ(dome->GetBaudRate(9), 12000);
}

// Cmd Byte No=0 leaves both speed tables empty even though step 1 is written.
TEST(DomeTableSizes, PtSpeedWithoutCmdByteNoFails) {
  DomeFolder folder;
  folder.Protocol("[PT SPEED]\nSpeed No=1\nCmd Byte No=0\nPAN SPEED LOW 1 CMD 1=3\nTILT SPEED LOW 1 CMD 1=3\n");
  EXPECT_EQ(folder.Load()->GetPanSpeedCount(), 0);
}

// The third Load argument of 0 reads the address table but leaves the checksum and command
// sections unread.
TEST(DomeLoad, ParseCommandsZeroReadsOnlyTheDeviceSections) {
  DomeFolder folder;
  folder.Protocol(kAllCaps + Addr({"01"}) + Checksum(5, 1, 1) + CommandSection("[Pan Right Start]", {{"01"}}));
  auto dome = folder.Load(1, 0, 0);
  EXPECT_EQ(dome->GetAddressCount(), 1);
  EXPECT_EQ(dome->GetChecksumSel(), 0);
  EXPECT_EQ(dome->GetCommandCount(DOME_PAN_RIGHT), 0);
}

}  // namespace
}  // namespace pallux
