/*
 * Turns the raw arguments into ProgramOptions, and a connection string into CommandLineConnect.
 * ParseProgramOptions walks the arguments once. Words that do not start with "--" are appended to
 * the connection string, and options are matched by exact name. The first problem returns Error
 * with a message, and --help or --version return at once, so later arguments are never read.
 * Repeated options are allowed, and the last value wins. ParseConnectionString splits the UTF-16
 * string at commas into four length-limited fields.
 */
#include "shell/command_line.h"

#include <charconv>

#include "platform/app.h"

namespace pallux {
namespace {

constexpr size_t CONNECTION_STRING_LOOK = 256;
constexpr size_t CONNECTION_FIELD_CHARS = 39;

// The whole text must be a decimal integer within [min, max]. With min 0, the values "", "12ms", "
// 5" and "-1" all fail; on failure *out is untouched.
bool ParseInt(std::string_view text, int64_t min, int64_t max, int64_t* out) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
  *out = v;
  return true;
}

}  // namespace

CommandLineConnect ParseConnectionString(std::u16string_view line) {
  CommandLineConnect out;
  // An empty line leaves autoConnect false and every field empty.
  if (line.empty()) return out;
  out.autoConnect = true;
  // Truncated before splitting, so anything past 256 characters is lost even if it holds later
  // fields.
  line = line.substr(0, CONNECTION_STRING_LOOK);
  std::u16string* fields[] = {&out.host, &out.port, &out.user, &out.password};
  size_t start = 0;
  for (std::u16string* field : fields) {
    // For "a,b", host is "a", port is "b" and start becomes 4, past the size of 3, so user and
    // password stay empty. For "a,b,", user takes the empty text after the last comma.
    if (start > line.size()) break;
    size_t comma = line.find(u',', start);
    if (comma == std::u16string_view::npos) comma = line.size();
    *field = std::u16string(line.substr(start, std::min(comma - start, CONNECTION_FIELD_CHARS)));
    start = comma + 1;
  }
  return out;
}

OptionsResult ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions* options,
                                  std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Words such as "-x" and "x" join the connection string. A bare "--" has two characters and
    // matches, so it is treated as the unknown option "--".
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (!options->connectionString.empty()) options->connectionString += ' ';
      options->connectionString += arg;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool hasValue = false;
    // "--keys=" counts as a value, even though the value is empty.
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    // The next argument is taken even when it looks like an option, so "--keys --headless" sets
    // keys to "--headless".
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) {
        *error = name + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    auto noValue = [&]() -> bool {
      if (hasValue) *error = name + " takes no value";
      return !hasValue;
    };

    if (name == "--help") {
      if (!noValue()) return OptionsResult::Error;
      return OptionsResult::Help;
    } else if (name == "--version") {
      if (!noValue()) return OptionsResult::Error;
      return OptionsResult::Version;
    } else if (name == "--headless") {
      if (!noValue()) return OptionsResult::Error;
      options->headless = true;
    } else if (name == "--keys") {
      if (!takeValue()) return OptionsResult::Error;
      options->keys = value;
    } else if (name == "--screenshot") {
      if (!takeValue()) return OptionsResult::Error;
      options->screenshot = value;
    } else if (name == "--screenshot-dir") {
      if (!takeValue()) return OptionsResult::Error;
      options->screenshotDir = value;
    } else if (name == "--exit-after") {
      if (!takeValue()) return OptionsResult::Error;
      // Negative values are rejected, so the default -1 only means the option was not given.
      if (!ParseInt(value, 0, INT32_MAX, &options->exitAfterMs)) {
        *error = "--exit-after wants milliseconds, not \"" + value + "\"";
        return OptionsResult::Error;
      }
    } else if (name == "--trace") {
      if (!takeValue()) return OptionsResult::Error;
      // An empty value, as in "--trace=", is refused.
      if (value.empty()) {
        *error = "--trace wants a file or -";
        return OptionsResult::Error;
      }
      options->trace = value;
    } else if (name == "--data-dir") {
      if (!takeValue()) return OptionsResult::Error;
      options->dataDir = value;
    } else if (name == "--codepage") {
      if (!takeValue()) return OptionsResult::Error;
      options->codepage = value;
    } else if (name == "--screen") {
      if (!takeValue()) return OptionsResult::Error;
      if (!ParseScreenSize(value, &options->screenWidth, &options->screenHeight)) {
        *error = "--screen wants WIDTHxHEIGHT, each 120 to 4096, not \"" + value + "\"";
        return OptionsResult::Error;
      }
    } else {
      *error = "unknown option " + name;
      return OptionsResult::Error;
    }
  }
  return OptionsResult::Run;
}

// The help text printed for --help.
std::string ProgramUsage() {
  return
      "Usage: pallux [OPTIONS] [HOST,PORT,USER,PASSWORD]\n"
      "\n"
      "A client for QX DVR and QX Video Server recorders: live view, domes,\n"
      "snapshots and playback. Given HOST,PORT,USER,PASSWORD it connects to the\n"
      "live view at once (missing fields stay empty; each keeps 39 characters).\n"
      "\n"
      "Options:\n"
      "  --headless             no window: draw into memory; every message box is\n"
      "                         printed on stdout as \"[msgbox] TEXT\" and dismissed\n"
      "  --keys SCRIPT          comma-separated steps run after start-up:\n"
      "                           KEY          press and release a key\n"
      "                           down:KEY     key down only; up:KEY key up only\n"
      "                           text:CHARS   type the characters (no commas)\n"
      "                           wait:MS      pause MS milliseconds\n"
      "                           shot         screenshot DIR/shot-NNN.png\n"
      "                           shot:NAME    screenshot DIR/NAME.png\n"
      "                           cmd:ID       post command ID to the active window\n"
      "                           exit         end the program\n"
      "                         keys: F1 (left soft key) F2 (right soft key) Up\n"
      "                         Down Left Right Enter Escape Back Action Space\n"
      "                         0-9 A-Z\n"
      "  --screenshot FILE.png  save the screen as PNG when the program ends\n"
      "  --screenshot-dir DIR   folder of the script's shot steps\n"
      "  --exit-after MS        end the program after MS milliseconds\n"
      "  --trace FILE|-         write the trace log to FILE, or to stderr with -\n"
      "  --data-dir DIR         keep history files and snapshots in DIR and read\n"
      "                         dome files from DIR/PTZSetup_New when it exists;\n"
      "                         the single-instance lock lives there too\n"
      "  --codepage NAME        code page of recorder texts (default WINDOWS-1252;\n"
      "                         e.g. CP950 for Chinese camera names)\n"
      "  --screen WxH           logical handset screen (default 480x640;\n"
      "                         240x320 for the original QVGA)\n"
      "  --help                 show this text and exit\n"
      "  --version              show the version line and exit\n"
      "\n"
      "Files: LoginInfo.ini, OstviewInfo.ini and OstviewRpbInfo.ini (connection\n"
      "history) in $XDG_CONFIG_HOME/pallux, or in --data-dir.\n"
      "\n"
      "A second start while the client runs brings its window to the front and\n"
      "exits with 0.\n";
}

}  // namespace pallux
