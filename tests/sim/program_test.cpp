// The pallux-sim program: its help, its option errors, the ports line and
// the request log, driven as a user or a script would.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/sim/sim_client.h"

namespace pallux::test {
namespace {

// `status` is the exit code, or -1 when popen failed or the program did not exit normally.
struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs the program through the shell with stderr merged into stdout, so error messages land in
// `output` too.
ProgramRun RunProgram(const std::string& args) {
  ProgramRun run;
  FILE* p = popen((std::string(PALLUX_SIM_PROGRAM) + " " + args + " 2>&1").c_str(), "r");
  if (p == nullptr) return run;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, p) != nullptr) run.output += buffer;
  // pclose returns a wait status, which WIFEXITED and WEXITSTATUS turn into the exit code.
  const int status = pclose(p);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Each option must appear somewhere in the help text; `--dvr PORT` also checks its argument name.
TEST(SimProgram, HelpListsEveryOption) {
  const ProgramRun run = RunProgram("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--dvr PORT", "--dvr-side", "--dvr-version", "--multi-display", "--user", "--cameras",
                             "--absent", "--ptz", "--audio", "--modules", "--fps", "--frame-form", "--max-users",
                             "--too-many-users", "--refuse-login", "--drop-after-frames", "--drop-mid-frame",
                             "--exit-after", "--quiet", "--trace"}) {
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
  }
}

// An empty argument list fails as well. Each failure must exit nonzero and print a message
// containing "pallux-sim: ".
TEST(SimProgram, BadOptionsFailWithAMessage) {
  for (const char* args : {"", "--dvr", "--dvr x", "--dvr 0 --cameras 99", "--dvr 0 --absent 0", "--dvr 0 --bogus",
                           "--dvr 0 --user nocolon", "--dvr 0 --frame-form E", "--dvr 0 --dvr-side 5",
                           "--dvr 0 --cameras 4 --ptz 5"}) {
    const ProgramRun run = RunProgram(args);
    EXPECT_NE(run.status, 0) << args;
    EXPECT_NE(run.output.find("pallux-sim: "), std::string::npos) << args << ": " << run.output;
  }
}

TEST(SimProgram, PrintsItsPortsAndLogsRequests) {
  // The output is read while the program runs. --exit-after 3000 ends the run, so the later reads
  // and pclose finish.
  FILE* p = popen((std::string(PALLUX_SIM_PROGRAM) + " --dvr 0 --user admin:1234 --exit-after 3000").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, p), nullptr);
  unsigned mainPort = 0, cmdPort = 0, dataPort = 0;
  // With --dvr 0, the system picks the ports, so they are read back from this first line.
  ASSERT_EQ(std::sscanf(line, "dvr listening: main=%u cmd=%u data=%u", &mainPort, &cmdPort, &dataPort), 3) << line;
  {
    SimClient client(static_cast<uint16_t>(mainPort));
    uint32_t identify[4];
    ASSERT_TRUE(client.ReadIdentify(identify));
    EXPECT_EQ(identify[2], cmdPort);
    EXPECT_EQ(identify[3], dataPort);
    ASSERT_TRUE(client.Request(OP_CMD_GET_KEY));
    ASSERT_TRUE(client.Request(OP_CMD_SEND_ENCRYPTED_KEY,
                               EncryptLoginBlock("admin", "1234", client.Word(0), client.Word(1))));
    EXPECT_EQ(client.Opcode(), RESPOND_ACK);
  }
  // The client has already disconnected. The reads continue until the program exits after its 3000
  // ms, and then the log is complete.
  std::string rest;
  while (fgets(line, sizeof line, p) != nullptr) rest += line;
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(rest.find("dvr#1 OP_CMD_GET_KEY"), std::string::npos) << rest;
  EXPECT_NE(rest.find("dvr#1 LOGIN user=admin accepted"), std::string::npos) << rest;
  EXPECT_NE(rest.find("pallux-sim stopped"), std::string::npos) << rest;
}

// SIGINT and SIGTERM end the program cleanly, with its closing line.
TEST(SimProgram, StopsOnSignals) {
  // fork and exec are used instead of popen so the test knows the child's pid and can signal it.
  for (int signalNumber : {SIGTERM, SIGINT}) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execl(PALLUX_SIM_PROGRAM, PALLUX_SIM_PROGRAM, "--dvr", "0", "--quiet", static_cast<char*>(nullptr));
      // _exit runs only if exec fails, and it skips the atexit handlers and stdio buffers copied
      // from the test process.
      _exit(127);
    }
    // The parent closes its write end so that fgets reaches end of file once the child exits.
    close(out[1]);
    FILE* output = fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, output), nullptr);
    EXPECT_EQ(std::string(line).rfind("dvr listening: ", 0), 0u) << line;
    // The signal goes out only after the listening line has been read, so the program is already
    // serving.
    ASSERT_EQ(kill(pid, signalNumber), 0);
    std::string rest;
    while (fgets(line, sizeof line, output) != nullptr) rest += line;  // ends when the program exits
    fclose(output);
    int status = 0;
    // waitpid reaps the child and yields the exit status to check.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signalNumber;
    EXPECT_NE(rest.find("pallux-sim stopped"), std::string::npos) << signalNumber;
  }
}

}  // namespace
}  // namespace pallux::test
