// Reads arbitrary bytes as a dome protocol file (or as Info.ini) and runs
// every builder on the result; the sanitizers catch any access outside the
// tables or p485Data.
//
// Input: byte 0 the address, byte 1 the speed step (signed), byte 2 flags
// (bit 0: read commands, bit 1: the rest is also Info.ini), bytes 3 and 4
// the advance and preset indexes (signed); the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ptz/dome_protocol.h"

namespace {

// Made once per process and removed at exit; a plain array outlives every
// static destructor the exit handler could race with.
char g_Folder[] = "/tmp/pallux-dome-fuzz-XXXXXX";

const std::string& Folder() {
  static const std::string folder = [] {
    if (!mkdtemp(g_Folder)) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(g_Folder, ec);
    });
    return std::string(g_Folder);
  }();
  return folder;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void Check(int result, int len, const uint8_t* data, const pallux::DomeProtocol& dome) {
  if (result != 0 && result != -1) std::abort();
  if (len < 0 || len > pallux::kDomeDataSize || !data) std::abort();
  if (dome.GetLoadError() && result == 0 && len != 0) std::abort();
  // Entries must tile the length exactly.
  int at = 0;
  while (result == 0 && at < len) {
    if (at + 1 >= len) std::abort();
    at += 2 + data[at + 1];
  }
  if (result == 0 && at != len) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int address = data[0];
  const int speed = static_cast<int8_t>(data[1]);
  const int flags = data[2];
  const int advance = static_cast<int8_t>(data[3]);
  const int preset = static_cast<int8_t>(data[4]) + 128;
  const uint8_t* file = data + 5;
  const size_t fileSize = size - 5;

  const std::string& folder = Folder();
  if (flags & 2) {
    WriteFile(folder + "/Info.ini", file, fileSize);
  } else {
    static const char kInfo[] = "Dome Protocol 1=FUZZ\nIni Name 1=Fuzz\n";
    WriteFile(folder + "/Info.ini", reinterpret_cast<const uint8_t*>(kInfo), sizeof kInfo - 1);
  }
  WriteFile(folder + "/Fuzz.ini", file, fileSize);

  auto* dome = new pallux::DomeProtocol(folder, "FUZZ", address, speed, flags & 1);
  using Builder = int (pallux::DomeProtocol::*)(int&, uint8_t*&, int&, int&);
  static const Builder kBuilders[] = {
      &pallux::DomeProtocol::GetPanLeftCmd,   &pallux::DomeProtocol::GetPanRightCmd,
      &pallux::DomeProtocol::GetTiltUpCmd,    &pallux::DomeProtocol::GetTiltDownCmd,
      &pallux::DomeProtocol::GetZoomOutCmd,   &pallux::DomeProtocol::GetZoomInCmd,
      &pallux::DomeProtocol::GetHomeCmd,      &pallux::DomeProtocol::GetFocusNearCmd,
      &pallux::DomeProtocol::GetFocusFarCmd,  &pallux::DomeProtocol::GetPanStopCmd,
      &pallux::DomeProtocol::GetTiltStopCmd,  &pallux::DomeProtocol::GetZoomStopCmd,
      &pallux::DomeProtocol::GetFocusStopCmd, &pallux::DomeProtocol::GetAutoFocusCmd,
  };
  int len = 0, stop = 0, interval = 0;
  uint8_t* out = nullptr;
  for (Builder b : kBuilders) {
    const int r = (dome->*b)(len, out, stop, interval);
    Check(r, len, out, *dome);
  }
  for (int k : {0, advance, dome->GetAdvFuncCount() - 1}) {
    Check(dome->GetAdvanceCmd(k, len, out, stop, interval), len, out, *dome);
  }
  for (int index : {0, preset, dome->GetPresetNum() - 1, preset - 256}) {
    Check(dome->GetPresetCmd(index, len, out, stop, interval), len, out, *dome);
    Check(dome->GetPresetSetCmd(index, len, out, stop, interval), len, out, *dome);
  }
  char token[8];
  std::snprintf(token, sizeof token, "ADV%d", advance);
  const int adv = dome->ResolveAdvValue(token);
  if (adv < -1 || adv > 255) std::abort();
  (void)dome->GetIsOstVISCA();
  (void)dome->GetAddressString(address);
  (void)dome->GetAdvFuncName(advance);
  delete dome;
  return 0;
}
