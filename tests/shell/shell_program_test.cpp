// The pallux program itself: its command line, its single instance across
// processes, and a headless run that leaves screenshots behind.
#include <gtest/gtest.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/time.h"
#include "tests/shell/history_test_util.h"
#include "tests/support/display_leak_check.h"

// posix_spawnp passes this environment to the child, so the program sees the test's own variables.
extern char** environ;

namespace pallux {
namespace {

namespace fs = std::filesystem;

// Upper bound for one program run; Wait kills a run that takes longer and reports -1.
constexpr uint32_t PROGRAM_WAIT_MS = 30000;

// Reads the whole file in binary mode, so the PNG checks below see the exact bytes.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts a command (searched in PATH), stdout and stderr into files; -1 on failure.
pid_t StartCommand(std::vector<std::string> all, const std::string& outFile) {
  // The strings are taken by value so that data() gives writable char pointers, and they stay
  // alive until posix_spawnp has copied them.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file actions run in order: fd 1 is opened and truncated on outFile first, then fd 2 is
  // duplicated from it. Both streams then land in one file, interleaved as the child writes them.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawnp searches PATH for argv[0]; any nonzero return is turned into -1, which RunCommand
  // checks for.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Puts the program path in front of the arguments, so tests list only the options.
pid_t Start(const std::vector<std::string>& args, const std::string& outFile) {
  std::vector<std::string> all = {PALLUX_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  return StartCommand(all, outFile);
}

// The exit code, or -1 when the program did not end within timeoutMs (it is
// then killed) or did not exit normally.
int Wait(pid_t pid, uint32_t timeoutMs) {
  const uint32_t start = GetTickCount();
  int status = 0;
  // Polls every 20 ms without blocking; waitpid returns 0 while the child still runs.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (TicksSince(start) > timeoutMs) {
      // After SIGKILL, the blocking waitpid reaps the child so no zombie is left.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    Sleep(20);
  }
  // A child ended by a signal also gives -1, like a timeout.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProgramTest : public test::DataDirTest {
 public:
  int Run(const std::vector<std::string>& args, std::string* output) {
    std::vector<std::string> all = {PALLUX_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    return RunCommand(all, output);
  }
  // Every run in one test writes the same out.txt in the data directory, so each run overwrites
  // the last run's output.
  int RunCommand(const std::vector<std::string>& command, std::string* output) {
    const std::string out = File("out.txt");
    const pid_t pid = StartCommand(command, out);
    if (pid < 0) return -1;
    const int code = Wait(pid, PROGRAM_WAIT_MS);
    *output = ReadText(out);
    return code;
  }
  // True when the file holds `text` within timeoutMs.
  bool WaitForText(const std::string& path, const std::string& text, uint32_t timeoutMs) {
    const uint32_t start = GetTickCount();
    // Re-reads the whole file on each poll, so text appended by a running process is found.
    while (ReadText(path).find(text) == std::string::npos) {
      if (TicksSince(start) > timeoutMs) return false;
      Sleep(20);
    }
    return true;
  }
};

TEST_F(ProgramTest, HelpListsEveryOption) {
  std::string out;
  ASSERT_EQ(0, Run({"--help"}, &out));
  for (const char* option : {"--headless", "--keys", "--screenshot FILE.png", "--screenshot-dir", "--exit-after",
                             "--trace", "--data-dir", "--codepage", "--screen WxH", "--help", "--version"}) {
    EXPECT_NE(std::string::npos, out.find(option)) << option << "\n" << out;
  }
}

TEST_F(ProgramTest, VersionPrintsTheVersionLine) {
  std::string out;
  ASSERT_EQ(0, Run({"--version"}, &out));
  EXPECT_EQ("Pallux V3.3 (support V8330)\n", out);
}

TEST_F(ProgramTest, BadCommandLineExitsWith2) {
  // Each bad command line must exit with 2 and print a message prefixed "pallux: ".
  for (std::vector<std::string> args : {std::vector<std::string>{"--frobnicate"}, {"--screen", "9x9"},
                                        {"--codepage", "NO-SUCH-CODEPAGE"}}) {
    std::string out;
    EXPECT_EQ(2, Run(args, &out)) << args[0];
    EXPECT_NE(std::string::npos, out.find("pallux: ")) << out;
  }
}

TEST_F(ProgramTest, SecondStartRaisesTheFirstAndExitsWith0) {
  const std::string trace = File("first.log");
  // The first instance ends by itself after 20 s. Its trace shows when its window exists.
  const pid_t first = Start({"--headless", "--data-dir", dir_.string(), "--trace", trace, "--exit-after", "20000"},
                            File("first.txt"));
  ASSERT_GT(first, 0);
  // The second start is made only once the first has created its window, so there is a window to
  // raise.
  ASSERT_TRUE(WaitForText(trace, "<<WndProc WM_CREATE", 10000)) << ReadText(trace);

  std::string out;
  // Uses the same data directory as the first instance; the second run must exit 0 on its own
  // within the wait.
  EXPECT_EQ(0, Run({"--headless", "--data-dir", dir_.string(), "--exit-after", "20000"}, &out)) << out;
  // The second ended while the first still runs, and the first heard it.
  int status = 0;
  // WNOHANG returns 0 only while the first process is still alive.
  EXPECT_EQ(0, waitpid(first, &status, WNOHANG));
  EXPECT_TRUE(WaitForText(trace, "asked for the window", 5000)) << ReadText(trace);

  // SIGTERM stops the first instance; Wait then reaps it, or kills it after 5 s.
  kill(first, SIGTERM);
  Wait(first, 5000);
}

TEST_F(ProgramTest, CommandLineConnectsAtOnce) {
  const std::string trace = File("run.log");
  std::string out;
  // The last argument gives host, port, user and an empty password. The keys wait 300 ms and then
  // exit.
  ASSERT_EQ(0, Run({"--headless", "--data-dir", dir_.string(), "--trace", trace, "--keys", "wait:300,exit",
                    "cmd.host,81,admin,"},
                   &out))
      << out;
  EXPECT_NE(std::string::npos, ReadText(trace).find("open view 102 for cmd.host:81")) << ReadText(trace);
}

// Screenshots for people to look at: the main window, the open Type menu,
// the three connect forms with their menus and the history list.
void TakeScreenshots(ProgramTest& t, const std::vector<std::string>& launcher, const std::string& mode,
                     const std::string& outDir) {
  fs::remove_all(outDir);
  fs::create_directories(outDir);
  // Two history records are written to LoginInfo.ini, so the history list has entries to show.
  test::WriteFileBytes(t.File("LoginInfo.ini"),
                       test::Cat({test::RecordBytes(u"192.168.1.200", u"8000", u"admin", u"pass", u"\\snap"),
                                  test::RecordBytes(u"dvr.example.com", u"8001", u"viewer", u"", u"\\")}));
  // Each shot:NAME saves NAME.png in the screenshot directory. The names must match the list
  // checked below.
  const std::string keys =
      "wait:200,shot:main,F2,shot:type-menu,Enter,wait:100,shot:live-connect,F2,shot:live-connect-menu,F2,"
      "cmd:40007,cmd:40375,wait:100,shot:rpb-connect,F2,shot:rpb-connect-menu,F2,"
      "cmd:40408,cmd:40407,wait:100,shot:rpb-time-connect,cmd:40408,"
      "cmd:40004,cmd:40419,wait:100,shot:history-list,F1,cmd:40007,exit";
  std::vector<std::string> args = launcher;
  args.push_back(PALLUX_PROGRAM);
  // In sdl mode --headless is left out and the launcher runs the program instead.
  if (mode == "headless") args.push_back("--headless");
  for (const std::string& a : {std::string("--data-dir"), t.dir_.string(), std::string("--screenshot-dir"), outDir,
                               std::string("--screenshot"), outDir + "/exit.png", std::string("--exit-after"),
                               std::string("20000"), std::string("--keys"), keys}) {
    args.push_back(a);
  }
  std::string out;
  ASSERT_EQ(0, t.RunCommand(args, &out)) << out;
  for (const char* name : {"main", "type-menu", "live-connect", "live-connect-menu", "rpb-connect",
                           "rpb-connect-menu", "rpb-time-connect", "history-list", "exit"}) {
    const std::string png = ReadText(outDir + "/" + name + ".png");
    // rfind at position 0 tests the PNG signature as a prefix; a missing file reads as empty and
    // fails.
    EXPECT_EQ(0u, png.rfind("\x89PNG\r\n\x1a\n", 0)) << name;
  }
}

TEST_F(ProgramTest, HeadlessScreenshots) { TakeScreenshots(*this, {}, "headless", SCREENSHOT_DIR "/headless"); }

TEST_F(ProgramTest, SdlScreenshotsUnderXvfb) {
  if (std::string(XVFB_RUN).empty()) GTEST_SKIP() << "xvfb-run not installed";
  // env gives the child ASan options without the leak check, and xvfb-run -a picks a free display
  // number.
  TakeScreenshots(*this, {"env", test::AsanOptionsWithoutLeakCheck(), XVFB_RUN, "-a"}, "sdl", SCREENSHOT_DIR "/sdl");
}

}  // namespace
}  // namespace pallux
