/*
 * Runs start-up in a fixed order: parse the options, apply the platform options, build ShellState
 * from the connection string, take the single-instance lock, then run the window system and the
 * message loop. Any option or platform-option error exits with 2, and a window system that cannot
 * start exits with 1. Help, version, another instance or a main window that cannot be created all
 * exit with 0; otherwise the message loop's code is returned. The instance lock is held until the
 * loop and window system have stopped.
 */
#include "shell/app_main.h"

#include <cstdio>

#include "platform/app.h"
#include "platform/audio_out.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "shell/main_window.h"
#include "shell/shell_resources.h"
#include "shell/views.h"

namespace pallux {
namespace {

constexpr int EXIT_BAD_COMMAND_LINE = 2;
constexpr int EXIT_NO_WINDOW_SYSTEM = 1;

// Applies the options that configure the platform; false with a reason.
bool ApplyPlatformOptions(const ProgramOptions& options, std::string* error) {
  // Options are applied in turn, and the first failure stops the rest; a trace file error leaves
  // the code page unset. The data folder is created before it is set.
  if (!options.dataDir.empty()) {
    if (!MakeDirectories(options.dataDir)) {
      *error = "cannot create the data folder " + options.dataDir;
      return false;
    }
    SetDataDir(options.dataDir);
  }
  if (!options.trace.empty() && !SetTraceSink(options.trace)) {
    *error = "cannot open the trace file " + options.trace;
    return false;
  }
  if (!options.codepage.empty() && !SetAnsiCodePage(options.codepage)) {
    *error = "unknown code page " + options.codepage;
    return false;
  }
  return true;
}

}  // namespace

int RunShell(const ProgramOptions& options, ShellState& state) {
  WindowSystemOptions window;
  window.headless = options.headless;
  // Without a window there is no one to listen: sound goes to the null device.
  if (options.headless) SelectNullAudio();
  window.screenWidth = options.screenWidth;
  window.screenHeight = options.screenHeight;
  window.keys = options.keys;
  window.screenshotFile = options.screenshot;
  window.screenshotDir = options.screenshotDir;
  window.exitAfterMs = options.exitAfterMs;
  window.title = WideToUtf8(IDS_APP_TITLE);
  std::string error;
  if (!StartWindowSystem(window, &error)) {
    std::fprintf(stderr, "pallux: %s\n", error.c_str());
    return EXIT_NO_WINDOW_SYSTEM;
  }
  // A missing main window stops the window system and still returns 0.
  HWND main = CreatePalluxMainWindow(state);
  if (!main) {
    Trace("[SmartPhone] main window not created\n");
    StopWindowSystem();
    return 0;
  }
  ShowWindow(main, SW_SHOW);
  UpdateWindow(main);
  // Posted after the window is shown, so the connect starts once the loop is running.
  PostMessage(main, WM_STARTUP_CONNECT, 0, 0);
  const int code = RunMessageLoop();
  StopWindowSystem();
  return code;
}

int PalluxMain(const std::vector<std::string>& args) {
  ProgramOptions options;
  std::string error;
  switch (ParseProgramOptions(args, &options, &error)) {
    case OptionsResult::Help:
      std::fputs(ProgramUsage().c_str(), stdout);
      return 0;
    case OptionsResult::Version:
      std::printf("%s\n", WideToUtf8(IDS_VERSION).c_str());
      return 0;
    case OptionsResult::Error:
      std::fprintf(stderr, "pallux: %s\nTry 'pallux --help'.\n", error.c_str());
      return EXIT_BAD_COMMAND_LINE;
    case OptionsResult::Run:
      break;
  }
  if (!ApplyPlatformOptions(options, &error)) {
    std::fprintf(stderr, "pallux: %s\n", error.c_str());
    return EXIT_BAD_COMMAND_LINE;
  }

  ShellState state;
  // The UTF-8 string is widened to UTF-16 before it is split into fields.
  state.commandLine = ParseConnectionString(Utf8ToWide(options.connectionString));
  state.runView = RunConnectedView;

  std::unique_ptr<SingleInstance> instance;
  // Only First goes on. Every other result returns 0 before any window system starts.
  switch (SingleInstance::Acquire(RuntimeDir(), &instance)) {
    case SingleInstance::Result::First:
      break;
    case SingleInstance::Result::OtherRaised:
      Trace("[SmartPhone] another instance runs: brought to the front\n");
      return 0;
    case SingleInstance::Result::OtherSilent:
    case SingleInstance::Result::Failed:
      Trace("[SmartPhone] another instance holds the lock, or no lock\n");
      return 0;
  }
  // Runs on the listener's thread; both calls are safe from any thread.
  instance->StartListening([] {
    Trace("[SmartPhone] another start asked for the window\n");
    if (HWND other = FindWindow(WINDOW_CLASS, IDS_APP_TITLE)) SetForegroundWindow(other);
  });

  const int code = RunShell(options, state);
  // Released only after RunShell has stopped the window system.
  instance.reset();
  return code;
}

}  // namespace pallux
