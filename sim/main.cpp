// pallux-sim: a recorder simulator on loopback, for trying the client and for
// tests. It prints the ports it listens on as one line, then one line per
// request it serves, and runs until SIGINT/SIGTERM or --exit-after.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/time.h"
#include "platform/trace.h"
#include "sim/dvr/dvr_server.h"

namespace {

using pallux::sim::DvrConfig;

// Set only by OnSignal and read by the wait loop at the end of main, so SIGINT or SIGTERM ends the
// run at the loop's next 20 ms poll.
std::atomic<bool> g_stopRequested{false};

void OnSignal(int) { g_stopRequested = true; }

const char kUsage[] =
    "usage: pallux-sim --dvr PORT [options]\n"
    "\n"
    "Runs a simulated QX DVR on 127.0.0.1: the main port PORT and its side channel\n"
    "on PORT+1 and PORT+2. PORT 0 picks free ports. Prints\n"
    "  dvr listening: main=M cmd=C data=D\n"
    "and then one line per request served.\n"
    "\n"
    "DVR options:\n"
    "  --dvr PORT              main port (0: free ports)\n"
    "  --dvr-side P1,P2        side-channel command and data ports\n"
    "  --dvr-version N         version the recorder reports (default 8330;\n"
    "                          below 8300 the camera list holds 32 cameras)\n"
    "  --multi-display MASK    multi-views offered: bit 0 \"4\", 1 \"9\", 2 \"1~16\",\n"
    "                          3 \"17~32\" (default: from the camera count)\n"
    "  --user NAME:PASSWORD    an account (repeatable); none: any login passes\n"
    "  --cameras N             number of cameras (default 4)\n"
    "  --absent LIST           cameras without video, e.g. 2,5-7\n"
    "  --ptz LIST|none         cameras with a dome (default 1)\n"
    "  --audio LIST|none       cameras with sound (default 2)\n"
    "  --modules N             alarm modules, 0 to 8 (default 1)\n"
    "  --inputs N, --outputs N pins per module, 0 to 16 (default 4 and 2)\n"
    "  --fps N                 frames a second, 1 to 60 (default 25)\n"
    "  --frame-form F          A, B, C, D or plain (default D)\n"
    "  --max-users N           clients served at once (default 8)\n"
    "  --rsa-seed N            fixed login key (default: a new key each run)\n"
    "\n"
    "Faults for tests:\n"
    "  --too-many-users        greet every client with \"too many users\"\n"
    "  --refuse-login          refuse every login\n"
    "  --drop-after-frames N   close a connection after its N-th whole frame\n"
    "  --drop-mid-frame N      cut a connection's N-th frame in its middle and close\n"
    "\n"
    "General:\n"
    "  --exit-after MS         stop after MS milliseconds\n"
    "  --quiet                 do not print the served requests\n"
    "  --trace FILE|-          trace output to a file or stderr\n"
    "  --help                  this text\n"
    "  --version               the program's version\n";

// Accepts only a whole decimal number from 0 to maxValue and leaves *out untouched on any failure.
// A null or empty text fails, "8080x" fails on its trailing character, and "70000" fails against
// 65535.
bool ParseUnsigned(const char* text, uint32_t maxValue, uint32_t* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // The explicit '-' test is needed because strtoull turns "-1" into the largest unsigned value
  // instead of failing.
  if (*end != '\0' || text[0] == '-' || v > maxValue) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// "none" empties the list, which is how --ptz none and --audio none remove the default dome and
// sound cameras. Any other text goes to ParseNumberList, with numbers capped at maxValue.
bool ParseList(const char* text, int maxValue, std::vector<int>* out) {
  if (std::strcmp(text, "none") == 0) {
    out->clear();
    return true;
  }
  return pallux::sim::ParseNumberList(text, maxValue, out);
}

// Exit code 2 marks a command-line mistake, apart from the 1 returned when the server cannot
// start. Callers return this value straight from main.
int Fail(const std::string& message) {
  std::fprintf(stderr, "pallux-sim: %s\n(see pallux-sim --help)\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  DvrConfig config;
  bool haveDvr = false;
  // The ports stay 0 unless given, and zero side ports are passed to DvrServer::Create as they
  // are. exitAfter 0 means no time limit.
  uint32_t mainPort = 0, cmdPort = 0, dataPort = 0, exitAfter = 0;
  bool quiet = false;
  bool ptzGiven = false, audioGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // This is the next argument, or null at the end. An option that takes a value must advance i
    // itself, and number() does so only when parsing succeeded.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    // A null value fails inside ParseUnsigned, so "--fps" given as the last argument reports an
    // error instead of reading past argv.
    auto number = [&](uint32_t maxValue, uint32_t* out) {
      if (!ParseUnsigned(value, maxValue, out)) return false;
      ++i;
      return true;
    };
    uint32_t n = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::puts("pallux-sim 3.3");
      return 0;
    } else if (arg == "--dvr") {
      if (!number(65535, &mainPort)) return Fail("--dvr needs a port number");
      haveDvr = true;
    } else if (arg == "--dvr-side") {
      // The value is split at the first comma, so "9001,9002" gives command port 9001 and data
      // port 9002. A missing comma, a bad number or either port being 0 is rejected.
      const char* comma = value ? std::strchr(value, ',') : nullptr;
      if (comma == nullptr || !ParseUnsigned(std::string(value, comma).c_str(), 65535, &cmdPort) ||
          !ParseUnsigned(comma + 1, 65535, &dataPort) || cmdPort == 0 || dataPort == 0) {
        return Fail("--dvr-side needs two ports, P1,P2");
      }
      ++i;
    } else if (arg == "--dvr-version") {
      if (!number(0xFFFFFFFEu, &config.version)) return Fail("--dvr-version needs a number");
    } else if (arg == "--multi-display") {
      if (!number(15, &n)) return Fail("--multi-display needs a mask from 0 to 15");
      config.multiDisplay = static_cast<int32_t>(n);
    } else if (arg == "--user") {
      pallux::sim::DvrUser user;
      if (value == nullptr || !pallux::sim::ParseUser(value, &user)) return Fail("--user needs NAME:PASSWORD");
      config.users.push_back(user);
      ++i;
    } else if (arg == "--cameras") {
      if (!number(64, &n)) return Fail("--cameras needs a count");
      config.cameraCount = static_cast<int>(n);
    } else if (arg == "--absent" || arg == "--ptz" || arg == "--audio") {
      std::vector<int>* list = arg == "--absent" ? &config.absentCameras
                               : arg == "--ptz"  ? &config.ptzCameras
                                                 : &config.audioCameras;
      if (value == nullptr || !ParseList(value, 64, list)) return Fail(arg + " needs a list such as 2,5-7");
      // Records which lists the user set, so the trimming after the loop leaves them alone.
      ptzGiven = ptzGiven || arg == "--ptz";
      audioGiven = audioGiven || arg == "--audio";
      ++i;
    } else if (arg == "--modules" || arg == "--inputs" || arg == "--outputs") {
      // All three counts share the 0 to 16 range, and the conditional picks which field gets
      // assigned.
      if (!number(16, &n)) return Fail(arg + " needs a count");
      (arg == "--modules" ? config.moduleCount : arg == "--inputs" ? config.inputsPerModule : config.outputsPerModule) =
          static_cast<int>(n);
    } else if (arg == "--fps") {
      if (!number(60, &n)) return Fail("--fps needs a rate");
      config.fps = static_cast<int>(n);
    } else if (arg == "--frame-form") {
      if (value == nullptr || !pallux::sim::ParseFrameForm(value, &config.frameForm)) {
        return Fail("--frame-form needs A, B, C, D or plain");
      }
      ++i;
    } else if (arg == "--max-users") {
      if (!number(64, &n)) return Fail("--max-users needs a count");
      config.maxUsers = static_cast<int>(n);
    } else if (arg == "--rsa-seed") {
      if (!number(0xFFFFFFFFu, &config.rsaSeed)) return Fail("--rsa-seed needs a number");
    } else if (arg == "--too-many-users") {
      config.tooManyUsers = true;
    } else if (arg == "--refuse-login") {
      config.refuseLogin = true;
    } else if (arg == "--drop-after-frames") {
      if (!number(0xFFFFFFFFu, &config.dropAfterFrames)) return Fail("--drop-after-frames needs a count");
    } else if (arg == "--drop-mid-frame") {
      if (!number(0xFFFFFFFFu, &config.dropMidFrame)) return Fail("--drop-mid-frame needs a frame number");
    } else if (arg == "--exit-after") {
      if (!number(0xFFFFFFFFu, &exitAfter)) return Fail("--exit-after needs milliseconds");
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--trace") {
      if (value == nullptr || !pallux::SetTraceSink(value)) return Fail("--trace needs a file it can write, or -");
      ++i;
    } else {
      return Fail("unknown option " + arg);
    }
  }
  if (!haveDvr) return Fail("nothing to simulate: give --dvr PORT");
  // The default dome and sound cameras apply only when there are that many.
  for (auto* list : {&config.ptzCameras, &config.audioCameras}) {
    if (!(list == &config.ptzCameras ? ptzGiven : audioGiven)) {
      std::erase_if(*list, [&](int n) { return n > config.cameraCount; });
    }
  }

  if (!quiet) {
    // This is set only when not quiet. Flushing after every line lets a script reading the pipe
    // see each request as it is served.
    config.log = [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    };
  }
  std::string error;
  // On failure Create returns null and fills error. The uint16_t casts lose nothing because every
  // port was capped at 65535.
  auto server = pallux::sim::DvrServer::Create(config, static_cast<uint16_t>(mainPort), static_cast<uint16_t>(cmdPort),
                                               static_cast<uint16_t>(dataPort), &error);
  if (!server) {
    std::fprintf(stderr, "pallux-sim: %s\n", error.c_str());
    return 1;
  }
  // Before the ports line: a script may signal as soon as it has read it.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  const auto ports = server->Ports();
  std::printf("dvr listening: main=%u cmd=%u data=%u\n", ports.main, ports.cmd, ports.data);
  std::fflush(stdout);
  // Polls every 20 ms until a signal arrives or, with --exit-after, until that many milliseconds
  // have passed since start.
  const uint32_t start = pallux::GetTickCount();
  while (!g_stopRequested.load() && (exitAfter == 0 || pallux::TicksSince(start) < exitAfter)) pallux::Sleep(20);
  // Stop returns before the final line is printed, so a script waiting for "pallux-sim stopped"
  // sees it only after the server has been stopped.
  server->Stop();
  std::printf("pallux-sim stopped\n");
  std::fflush(stdout);
  return 0;
}
