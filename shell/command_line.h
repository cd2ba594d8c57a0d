// The program's command line: the options of the Linux client and the
// optional connection string "host,port,user,password" that connects at
// once. Parsed once at start-up on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pallux {

// The connection string's values and the auto-connect flag; set at start-up
// and never cleared, so every later connect dialog connects again with them.
struct CommandLineConnect {
  std::u16string host;
  std::u16string port;
  std::u16string user;
  std::u16string password;
  bool autoConnect = false;
};

// Splits a connection string at commas into host, port, user name and
// password. At most 256 characters are looked at; each field keeps at most
// 39; a missing field stays empty, fields past the fourth are ignored. A
// non-empty line sets autoConnect.
CommandLineConnect ParseConnectionString(std::u16string_view line);

inline constexpr int DEFAULT_SCREEN_WIDTH = 480;
inline constexpr int DEFAULT_SCREEN_HEIGHT = 640;

struct ProgramOptions {
  bool headless = false;
  std::string keys;            // key script, see ProgramUsage()
  std::string screenshot;      // PNG written at exit
  std::string screenshotDir;   // folder for the script's "shot" keys
  int64_t exitAfterMs = -1;    // -1: run until the user exits
  std::string trace;           // "" none, "-" stderr, else a file
  std::string dataDir;
  std::string codepage;
  int screenWidth = DEFAULT_SCREEN_WIDTH;
  int screenHeight = DEFAULT_SCREEN_HEIGHT;
  std::string connectionString;  // UTF-8, "" when none was given
};

enum class OptionsResult {
  Run,      // start the client with *options
  Help,     // print ProgramUsage() and exit 0
  Version,  // print the version line and exit 0
  Error,    // print *error and the usage to stderr, exit 2
};

// Options take their value as the next argument or after "=". Words that are
// not options form the connection string (joined by single spaces, as the
// handset passed its command line as one text).
OptionsResult ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions* options,
                                  std::string* error);

// The complete --help text.
std::string ProgramUsage();

}  // namespace pallux
