// Runs the real pallux-tool on the shipped dome files, as an installer does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/ptz/dome_test_files.h"

namespace pallux {
namespace {

// exitCode stays -1 when the tool could not be started or did not exit normally.
struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

ToolRun RunTool(const std::string& args) {
  // The folder only holds the stderr file and is removed when RunTool returns, after that file has
  // been read.
  test::DomeFolder scratch;  // holds the captured stderr
  const std::string errPath = scratch.Path() + "/stderr";
  // The paths are single-quoted for the shell. stdout comes back through the pipe and stderr goes
  // to a file, so only one stream has to be drained while the tool runs.
  const std::string command = std::string("'") + PALLUX_TOOL_PATH + "' " + args + " 2>'" + errPath + "'";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  // If popen fails, the result keeps exitCode -1 and empty output.
  if (!pipe) return run;
  std::array<char, 512> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  // A tool ended by a signal reports -1 instead of an exit code.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ostringstream err;
  // stderr is read only after pclose, when the tool can no longer write to it.
  err << std::ifstream(errPath).rdbuf();
  run.err = err.str();
  return run;
}

// The trailing space lets the protocol arguments follow directly.
const std::string kDir = std::string("--dir '") + PALLUX_SHIPPED_DOME_DIR + "' ";

TEST(PtzTool, PrintsTheBytesTheStopTimeAndTheInterval) {
  const ToolRun r = RunTool("ptz-bytes " + kDir + "--protocol PELCO-D --address 1 --speed 3 pan-left");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The first two bytes are the command code (1) and the byte count (7), the framing the
  // shipped-files test also expects. The Pelco-D frame follows, then a line with the stop time and
  // the interval.
  EXPECT_EQ(r.out, "01 07 FF 01 00 04 20 00 25\nstop=100 interval=50\n");
}

TEST(PtzTool, PresetIndexIsZeroBased) {
  const ToolRun r = RunTool("ptz-bytes " + kDir + "--protocol PELCO-P --address 2 preset-go 9");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // preset-go 9 becomes preset 10 (0x0A), and address 2 is sent as 01, Pelco-P's address minus
  // one.
  EXPECT_EQ(r.out, "38 08 A0 01 00 07 00 0A AF 03\nstop=100 interval=50\n");
}

TEST(PtzTool, NothingToSendIsAnEmptyLine) {
  const ToolRun r = RunTool("ptz-bytes " + kDir + "--protocol VISCA --address 1 preset-go 200");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Preset 200 lies past the VISCA file's presets. The tool still exits 0 but prints an empty byte
  // line with stop and interval 0.
  EXPECT_EQ(r.out, "\nstop=0 interval=0\n");
}

TEST(PtzTool, RefusalsExitOneWithTheReason) {
  struct Case {
    const char* args;
    const char* reason;
  };
  // Exit code 1 is a refused request: stdout must stay empty and stderr must carry the reason.
  for (const Case& c : {Case{"--protocol PELCO-D --address 0 home", "no dome address"},
                        Case{"--protocol NOSUCH --address 1 home", "not listed in Info.ini"},
                        Case{"--protocol VISCA --address 1 advance 0", "no such advance function"}}) {
    const ToolRun r = RunTool("ptz-bytes " + kDir + c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST(PtzTool, BadArgumentsAreUsageErrors) {
  // An unknown action, a missing preset number, a missing address and a non-numeric address each
  // exit 2 with a message.
  for (const char* args : {"--protocol PELCO-D --address 1 spin", "--protocol PELCO-D --address 1 preset-go",
                           "--protocol PELCO-D home", "--protocol PELCO-D --address x home"}) {
    const ToolRun r = RunTool("ptz-bytes " + kDir + args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_FALSE(r.err.empty()) << args;
  }
}

TEST(PtzTool, InfoListsFlagQueriesAndCounts) {
  const ToolRun r = RunTool("ptz-info " + kDir + "--protocol PELCO-D --address 1");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The trailing newline keeps a key from matching a longer value, such as preset_num=64 inside
  // preset_num=640.
  for (const char* line : {"load_error=0\n", "file=Dome_PelcoD.ini\n", "ost_visca=0\n", "pan=1\n", "auto=1\n",
                           "preset_num=64\n", "address_count=255\n", "pan_left_cmds=1\n", "advance_count=1\n",
                           "advance_0=AUTO SCAN\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "in:\n" << r.out;
  }
  // A folder that does not exist still prints load_error=1 on stdout before exiting 1.
  const ToolRun missing = RunTool("ptz-info --dir /nonexistent --protocol PELCO-D --address 1");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.out.find("load_error=1\n"), std::string::npos);
  EXPECT_NE(missing.err.find("Info.ini cannot be opened"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace pallux
