// ptz-bytes and ptz-info: build a dome's RS-485 bytes from a protocol file,
// and show what a protocol file declares. Installers check a dome file with
// these before going on site.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ptz/dome_protocol.h"
#include "tool_command.h"

namespace {

using pallux::DomeProtocol;

// Parsed command line shared by both commands. action and index point into argv; haveAddress tells
// a missing --address from one given as 0, and speed stays 0 without --speed.
struct PtzArgs {
  std::string dir;
  std::string protocol;
  int address = 0;
  int speed = 0;
  bool haveAddress = false;
  const char* action = nullptr;
  const char* index = nullptr;
};

bool ParseInt(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // Rejects an empty word, any trailing character ("12x") and values outside ±1,000,000, so the
  // narrowing to int below cannot overflow; "-5" is accepted.
  if (!*text || *end || v < -1000000 || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

// Options anywhere; the first two other words are ACTION and INDEX.
bool ParseArgs(int argc, char** argv, PtzArgs& args) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // An option that is the last word has no value, so it falls through to the '--' branch and the
    // whole parse fails.
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(a, "--dir") && hasValue) {
      args.dir = argv[++i];
    } else if (!std::strcmp(a, "--protocol") && hasValue) {
      args.protocol = argv[++i];
    } else if (!std::strcmp(a, "--address") && hasValue) {
      if (!ParseInt(argv[++i], args.address)) return false;
      args.haveAddress = true;
    } else if (!std::strcmp(a, "--speed") && hasValue) {
      if (!ParseInt(argv[++i], args.speed)) return false;
    } else if (a[0] == '-' && a[1] == '-') {
      return false;
    } else if (!args.action) {
      args.action = a;
    } else if (!args.index) {
      args.index = a;
    } else {
      return false;
    }
  }
  // dir, protocol and --address are required by both commands; whether ACTION may or must appear
  // is checked by each caller.
  return !args.dir.empty() && !args.protocol.empty() && args.haveAddress;
}

// Text for each load status, for messages; the return after the switch covers values outside the
// listed enumerators.
const char* LoadReason(pallux::DomeLoadStatus status) {
  switch (status) {
    case pallux::DomeLoadStatus::Loaded: return "loaded";
    case pallux::DomeLoadStatus::InfoIniMissing: return "Info.ini cannot be opened";
    case pallux::DomeLoadStatus::ProtocolNotListed: return "the protocol is not listed in Info.ini";
    case pallux::DomeLoadStatus::FileNameMissing: return "Info.ini has no usable \"Ini Name\" line for the protocol";
    case pallux::DomeLoadStatus::FileUnreadable: return "the protocol file cannot be opened";
    case pallux::DomeLoadStatus::BadIndex: return "no such built-in protocol";
  }
  return "unknown";
}

const char* RefusalReason(pallux::DomeRefusal refusal) {
  switch (refusal) {
    // None has no specific text and prints only the generic word.
    case pallux::DomeRefusal::None: return "refused";
    case pallux::DomeRefusal::NotLoaded: return "the protocol file is not loaded";
    case pallux::DomeRefusal::NoAddress: return "no dome address (the address must be 1 or more)";
    case pallux::DomeRefusal::CommandTooLong: return "a command of the action is longer than its record allows";
    case pallux::DomeRefusal::NoSuchFunction: return "the protocol file has no such advance function";
  }
  return "refused";
}

using Builder = int (DomeProtocol::*)(int&, uint8_t*&, int&, int&);
using IndexedBuilder = int (DomeProtocol::*)(int, int&, uint8_t*&, int&, int&);

// One row of the action table; each row of kActions sets exactly one of build and buildIndexed,
// and that choice decides whether the action needs an INDEX. Both take len, data, stopTime and
// interval by reference and return 0 on success.
struct Action {
  const char* name;
  Builder build;
  IndexedBuilder buildIndexed;
};

// Names looked up by ptz-bytes; they match the ACTION list in the usage text, with the three
// indexed ones last.
constexpr Action kActions[] = {
    {"pan-left", &DomeProtocol::GetPanLeftCmd, nullptr},
    {"pan-right", &DomeProtocol::GetPanRightCmd, nullptr},
    {"tilt-up", &DomeProtocol::GetTiltUpCmd, nullptr},
    {"tilt-down", &DomeProtocol::GetTiltDownCmd, nullptr},
    {"zoom-in", &DomeProtocol::GetZoomInCmd, nullptr},
    {"zoom-out", &DomeProtocol::GetZoomOutCmd, nullptr},
    {"focus-near", &DomeProtocol::GetFocusNearCmd, nullptr},
    {"focus-far", &DomeProtocol::GetFocusFarCmd, nullptr},
    {"pan-stop", &DomeProtocol::GetPanStopCmd, nullptr},
    {"tilt-stop", &DomeProtocol::GetTiltStopCmd, nullptr},
    {"zoom-stop", &DomeProtocol::GetZoomStopCmd, nullptr},
    {"focus-stop", &DomeProtocol::GetFocusStopCmd, nullptr},
    {"auto-focus", &DomeProtocol::GetAutoFocusCmd, nullptr},
    {"home", &DomeProtocol::GetHomeCmd, nullptr},
    {"advance", nullptr, &DomeProtocol::GetAdvanceCmd},
    {"preset-go", nullptr, &DomeProtocol::GetPresetCmd},
    {"preset-set", nullptr, &DomeProtocol::GetPresetSetCmd},
};

int RunPtzBytes(int argc, char** argv) {
  PtzArgs args;
  if (!ParseArgs(argc, argv, args) || !args.action) {
    std::fprintf(stderr, "ptz-bytes: bad arguments (try pallux-tool --help)\n");
    return 2;
  }
  const Action* action = nullptr;
  // Linear search without break; the names are unique, so the last match is the only one.
  for (const Action& a : kActions) {
    if (!std::strcmp(a.name, args.action)) action = &a;
  }
  if (!action) {
    std::fprintf(stderr, "ptz-bytes: unknown action '%s'\n", args.action);
    return 2;
  }
  int index = 0;
  // Indexed actions need one INDEX that ParseInt accepts, and every other action must have none.
  // E.g. "preset-go 3" passes with index 3, while "home 3" or "advance" alone exit with 2.
  if (action->buildIndexed ? !args.index || !ParseInt(args.index, index) : args.index != nullptr) {
    std::fprintf(stderr, "ptz-bytes: %s %s\n", action->name,
                 action->buildIndexed ? "needs one INDEX (0-based)" : "takes no INDEX");
    return 2;
  }

  auto dome = std::make_unique<DomeProtocol>(args.dir, args.protocol, args.address, args.speed, 1);
  int len = 0, stopTime = 0, interval = 0;
  uint8_t* data = nullptr;
  // Calls the chosen member function through its pointer on the freshly built protocol object,
  // which fills len, data, stopTime and interval.
  const int result = action->buildIndexed
                         ? (dome.get()->*action->buildIndexed)(index, len, data, stopTime, interval)
                         : (dome.get()->*action->build)(len, data, stopTime, interval);
  if (result != 0) {
    // A load error takes precedence; only a loaded protocol is asked for its last refusal.
    const char* reason = dome->GetLoadError() ? LoadReason(dome->GetLoadStatus()) : RefusalReason(dome->LastRefusal());
    std::fprintf(stderr, "ptz-bytes: %s refused: %s\n", action->name, reason);
    return 1;
  }
  // Bytes as space-separated upper-case hex, e.g. three bytes print as "FF 01 00"; a null data
  // pointer prints nothing.
  for (int i = 0; i < len && data; ++i) std::printf(i ? " %02X" : "%02X", data[i]);
  // stop and interval are printed as the builder returned them, on the line after the bytes.
  std::printf("\nstop=%d interval=%d\n", stopTime, interval);
  return 0;
}

int RunPtzInfo(int argc, char** argv) {
  PtzArgs args;
  // ptz-info takes no ACTION or INDEX; any extra word makes the arguments bad.
  if (!ParseArgs(argc, argv, args) || args.action) {
    std::fprintf(stderr, "ptz-info: bad arguments (try pallux-tool --help)\n");
    return 2;
  }
  // Every value below is printed whatever the load result; a failed load is reported only at the
  // end, on stderr and through exit 1.
  auto dome = std::make_unique<DomeProtocol>(args.dir, args.protocol, args.address, args.speed, 1);
  const DomeProtocol& d = *dome;
  std::printf("load_error=%d\n", d.GetLoadError());
  std::printf("file=%s\n", d.GetFileName().c_str());
  std::printf("ost_visca=%d\nlilin=%d\n", d.GetIsOstVISCA(), d.GetIsLilin());
  std::printf("zoom=%d\nfocus=%d\nhome=%d\nauto_focus=%d\nauto=%d\ntilt=%d\npan=%d\npreset=%d\n",
              d.GetIsZoom(), d.GetIsFocus(), d.GetIsHome(), d.GetIsAutoFocus(), d.GetIsAuto(),
              d.GetIsTilt(), d.GetIsPan(), d.GetIsPreset());
  std::printf("preset_num=%d\n", d.GetPresetNum());
  // address_value is asked for the --address given on the command line.
  std::printf("address_count=%d\naddress_value=%d\n", d.GetAddressCount(), d.GetAddressValue(args.address));
  std::printf("pan_speed_count=%d\ntilt_speed_count=%d\nzoom_speed_count=%d\nbaud_count=%d\n",
              d.GetPanSpeedCount(), d.GetTiltSpeedCount(), d.GetZoomSpeedCount(), d.GetBaudCount());
  std::printf("checksum_sel=%d\nchecksum_first=%d\nchecksum_subtract=%d\n", d.GetChecksumSel(),
              d.GetChecksumFirst(), d.GetChecksumSubtract());
  struct Count {
    const char* name;
    int value;
  };
  // The stop counts use different queries: pan stop reads the DOME_PT_STOP command count, while
  // tilt stop, preset set, preset go and advance functions have their own counters.
  const Count counts[] = {
      {"pan_left_cmds", d.GetCommandCount(pallux::DOME_PAN_LEFT)},
      {"pan_right_cmds", d.GetCommandCount(pallux::DOME_PAN_RIGHT)},
      {"tilt_up_cmds", d.GetCommandCount(pallux::DOME_TILT_UP)},
      {"tilt_down_cmds", d.GetCommandCount(pallux::DOME_TILT_DOWN)},
      {"zoom_in_cmds", d.GetCommandCount(pallux::DOME_ZOOM_IN)},
      {"zoom_out_cmds", d.GetCommandCount(pallux::DOME_ZOOM_OUT)},
      {"focus_near_cmds", d.GetCommandCount(pallux::DOME_FOCUS_NEAR)},
      {"focus_far_cmds", d.GetCommandCount(pallux::DOME_FOCUS_FAR)},
      {"auto_focus_cmds", d.GetCommandCount(pallux::DOME_AUTO_FOCUS)},
      {"home_cmds", d.GetCommandCount(pallux::DOME_HOME)},
      {"pan_stop_cmds", d.GetCommandCount(pallux::DOME_PT_STOP)},
      {"tilt_stop_cmds", d.GetTiltStopCmdCount()},
      {"zoom_stop_cmds", d.GetCommandCount(pallux::DOME_ZOOM_STOP)},
      {"focus_stop_cmds", d.GetCommandCount(pallux::DOME_FOCUS_STOP)},
      {"preset_set_cmds", d.GetPresetSetCmdCount()},
      {"preset_go_cmds", d.GetPresetGoCmdCount()},
      {"advance_count", d.GetAdvFuncCount()},
  };
  for (const Count& c : counts) std::printf("%s=%d\n", c.name, c.value);
  // One line per advance function, k running from 0 to advance_count-1.
  for (int k = 0; k < d.GetAdvFuncCount(); ++k) std::printf("advance_%d=%s\n", k, d.GetAdvFuncName(k));
  // Exit 1 with the reason only after everything was printed; argument errors exit with 2 instead.
  if (d.GetLoadError()) {
    std::fprintf(stderr, "ptz-info: %s\n", LoadReason(d.GetLoadStatus()));
    return 1;
  }
  return 0;
}

}  // namespace

// A static Registrar object adds the command to the registry when it is initialised; its usage
// text is what --help prints.
PALLUX_TOOL_COMMAND(ptz_bytes, "ptz-bytes",
                    "  ptz-bytes --dir DIR --protocol NAME --address N [--speed S] ACTION [INDEX]\n"
                    "      RS-485 bytes of one dome action (ACTION: pan-left pan-right tilt-up tilt-down\n"
                    "      zoom-in zoom-out focus-near focus-far pan-stop tilt-stop zoom-stop focus-stop\n"
                    "      auto-focus home advance preset-go preset-set; INDEX 0-based for the last three)",
                    RunPtzBytes);
PALLUX_TOOL_COMMAND(ptz_info, "ptz-info",
                    "  ptz-info --dir DIR --protocol NAME --address N\n"
                    "      what a dome protocol file declares, one name=value a line",
                    RunPtzInfo);
