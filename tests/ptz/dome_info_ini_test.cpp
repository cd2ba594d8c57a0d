// Finding a protocol's file through Info.ini, and what a failed load does.
#include "ptz/dome_info_ini.h"

#include <gtest/gtest.h>

#include "ptz/dome_protocol.h"
#include "tests/ptz/dome_test_files.h"
#include "tests/support/case_name.h"

namespace pallux {
namespace {

using test::DomeFolder;

const char* const kInfo =
    "[PROTOCOL]\r\n"
    "Dome Protocol 1=PELCO-D\r\n"
    "Dome Protocol Short 2=PD\r\n"
    "Dome Protocol 3=NO NAME LINE\r\n"
    "Dome Protocol 4=SLASH\r\n"
    "Dome Protocol=NO NUMBER\r\n"
    "Ini Name 1=Dome_PelcoD\r\n"
    "Ini Name 2=Short_One\r\n"
    "Ini Name 4=../outside\r\n"
    "Camera Type 9=PELCO-P\r\n";

struct LookupCase {
  const char* name;
  const char* protocol;
  DomeLoadStatus status;
  const char* file;
};

class DomeInfoLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(DomeInfoLookup, MapsProtocolNamesToFiles) {
  DomeFolder folder;
  folder.Put("Info.ini", kInfo);
  std::string file = "stale";
  EXPECT_EQ(LookUpDomeFile(folder.Path(), GetParam().protocol, file), GetParam().status);
  EXPECT_EQ(file, GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DomeInfoLookup,
    ::testing::Values(LookupCase{"Entry", "PELCO-D", DomeLoadStatus::Loaded, "Dome_PelcoD.ini"},
                      LookupCase{"AnyCase", "pelco-d", DomeLoadStatus::Loaded, "Dome_PelcoD.ini"},
                      LookupCase{"ShortEntryNumberIsTheFourthWord", "PD", DomeLoadStatus::Loaded, "Short_One.ini"},
                      LookupCase{"KeyMustBeginWithD", "PELCO-P", DomeLoadStatus::ProtocolNotListed, ""},
                      LookupCase{"LengthsMustAgree", "PELCO-D ", DomeLoadStatus::ProtocolNotListed, ""},
                      LookupCase{"NoIniNameLine", "NO NAME LINE", DomeLoadStatus::FileNameMissing, ""},
                      LookupCase{"NoEntryNumber", "NO NUMBER", DomeLoadStatus::FileNameMissing, ""},
                      LookupCase{"FileOutsideTheFolder", "SLASH", DomeLoadStatus::FileNameMissing, ""}),
    pallux::test::CaseName());

TEST(DomeInfoLookup, MissingInfoIni) {
  DomeFolder folder;
  std::string file;
  EXPECT_EQ(LookUpDomeFile(folder.Path(), "PELCO-D", file), DomeLoadStatus::InfoIniMissing);
}

struct LoadErrorCase {
  const char* name;
  bool writeInfo;
  bool writeFile;
  const char* protocol;
  DomeLoadStatus status;
};

class DomeLoadErrors : public ::testing::TestWithParam<LoadErrorCase> {};

TEST_P(DomeLoadErrors, SetTheFlagAndEveryBuilderRefuses) {
  DomeFolder folder;
  if (GetParam().writeInfo) folder.Put("Info.ini", "Dome Protocol 1=TEST\nIni Name 1=Test\n");
  if (GetParam().writeFile) folder.Put("Test.ini", "[IS SUPPLE]\nHOME=1\n\n[ADDR]\nNo=1\nADDR VALUE 1=01\n\n[Home]\nCmd No=1\nCMD 1=1\nCMD 1_1=01\n");
  DomeProtocol dome(folder.Path(), GetParam().protocol, 1, 0, 1);
  EXPECT_EQ(dome.GetLoadError(), GetParam().status == DomeLoadStatus::Loaded ? 0 : 1);
  EXPECT_EQ(dome.GetLoadStatus(), GetParam().status);
  int len = 0, stop = 0, interval = 0;
  uint8_t* data = nullptr;
  const int expected = GetParam().status == DomeLoadStatus::Loaded ? 0 : -1;
  EXPECT_EQ(dome.GetHomeCmd(len, data, stop, interval), expected);
  EXPECT_EQ(dome.GetPanLeftCmd(len, data, stop, interval), expected);
  EXPECT_EQ(dome.GetPresetCmd(0, len, data, stop, interval), expected);
  if (expected) {
    EXPECT_EQ(dome.LastRefusal(), DomeRefusal::NotLoaded);
    EXPECT_EQ(len, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DomeLoadErrors,
    ::testing::Values(LoadErrorCase{"Loaded", true, true, "TEST", DomeLoadStatus::Loaded},
                      LoadErrorCase{"NoInfoIni", false, true, "TEST", DomeLoadStatus::InfoIniMissing},
                      LoadErrorCase{"NotListed", true, true, "OTHER", DomeLoadStatus::ProtocolNotListed},
                      LoadErrorCase{"NoProtocolFile", true, false, "TEST", DomeLoadStatus::FileUnreadable}),
    pallux::test::CaseName());

TEST(DomeFileNames, VariantRulesFollowTheFileNameInAnyCase) {
  struct Case {
    const char* base;
    int visca;
    int lilin;
  };
  for (const Case& c : {Case{"Ostrel_VISCA", 1, 0}, Case{"ostrel_visca", 1, 0}, Case{"Sony_VISCA", 0, 0},
                        Case{"Lilin", 0, 1}, Case{"LILIN", 0, 1}, Case{"Lilin2", 0, 0}}) {
    DomeFolder folder;
    folder.Protocol("[ADDR]\nNo=1\nADDR VALUE 1=01\n", c.base);
    auto dome = folder.Load();
    EXPECT_EQ(dome->GetLoadError(), 0) << c.base;
    EXPECT_EQ(dome->GetIsOstVISCA(), c.visca) << c.base;
    EXPECT_EQ(dome->GetIsLilin(), c.lilin) << c.base;
  }
}

TEST(DomeBuiltInList, IndexNamesAFileWithoutInfoIni) {
  DomeFolder folder;
  folder.Put("Dome_PelcoD.ini", "[IS SUPPLE]\nPAN=1\n\n[ADDR]\nNo=1\nADDR VALUE 1=01\n");
  DomeProtocol dome(folder.Path(), 5);
  EXPECT_EQ(dome.GetLoadError(), 0);
  EXPECT_EQ(dome.GetFileName(), "Dome_PelcoD.ini");
  EXPECT_EQ(dome.GetIsPan(), 1);
  EXPECT_EQ(DomeProtocol::BuiltInCount(), 37);
  EXPECT_STREQ(DomeProtocol::BuiltInName(0), "ZC-122.ini");
  EXPECT_STREQ(DomeProtocol::BuiltInName(36), "YAAN.ini");
  for (int bad : {-1, 37}) {
    DomeProtocol none(folder.Path(), bad);
    EXPECT_EQ(none.GetLoadError(), 1);
    EXPECT_EQ(none.GetLoadStatus(), DomeLoadStatus::BadIndex);
  }
  DomeProtocol missing(folder.Path(), 6);
  EXPECT_EQ(missing.GetLoadStatus(), DomeLoadStatus::FileUnreadable);
}

}  // namespace
}  // namespace pallux
