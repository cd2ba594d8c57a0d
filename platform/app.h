// Starting and stopping the window system, and driving the program without
// a person: a key script, screenshots and a time limit.
//
// The program's main() parses its own command line, fills WindowSystemOptions
// and calls StartWindowSystem on the thread that will run the message loop
// (the UI thread), then creates its windows, runs RunMessageLoop (window.h)
// and calls StopWindowSystem.
//
// Key script (--keys): steps separated by commas, run in order by the
// message loop (also inside modal dialogs and message boxes). The script
// starts once a window is shown; a step runs when the previous one is done,
// the posted messages are all handled and at least `keyGapMs` have passed.
//   F1, Down, Enter, 7 ...  a press: key down then key up
//   down:KEY / up:KEY       only the key down / key up
//   wait:MS                 pause MS milliseconds (0..3600000)
//   text:CHARS              type the characters (no commas) into the focus
//   shot / shot:NAME        screenshot DIR/shot-NNN.png / DIR/NAME.png (NAME of
//                           letters, digits, '-' and '_'), DIR = --screenshot-dir
//   cmd:ID                  post WM_COMMAND(ID) to the active window or dialog
//   exit                    end the program as --exit-after does
// Key names (any case): F1 F2 Up Down Left Right Enter Escape (Esc) Back
// (Backspace) Action 0..9 A..Z Space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace pallux {

struct WindowSystemOptions {
  bool headless = false;       // no window: the headless backend
  int screenWidth = 480;       // the logical handset screen
  int screenHeight = 640;
  std::string keys;            // key script, "" for none
  std::string screenshotFile;  // PNG written when the program ends ("" none)
  std::string screenshotDir;   // folder of `shot` screenshots ("" refuses shots)
  int64_t exitAfterMs = -1;    // end the program after this long (-1 never)
  uint32_t keyGapMs = 30;      // least pause between two key script steps
  std::string fontFile;        // "" looks in the usual places
  uint32_t uiCallTimeoutMs = 5000;  // longest wait of a worker thread for the UI thread
  std::string title = "Pallux";  // the desktop window's title (SDL)
};

// "WxH" with W and H in 120..4096; false (outputs untouched) otherwise.
bool ParseScreenSize(std::string_view text, int* width, int* height);

// One parsed key script step.
struct KeyStep {
  enum class Kind { Press, Down, Up, Text, Wait, Shot, Cmd, Exit };
  Kind kind = Kind::Press;
  UINT key = 0;            // Press, Down, Up: virtual key
  uint32_t value = 0;      // Wait: milliseconds; Cmd: command id (0..65535)
  std::u16string text;     // Text: characters
  std::string name;        // Shot: file name without ".png" ("" numbered)
};
// Parses a whole script. False, with the bad step named in *error, when any
// step is not understood; nothing runs then.
bool ParseKeyScript(std::string_view script, std::vector<KeyStep>* steps, std::string* error);

// Starts the backend (SDL window or headless), loads the font files and
// parses the key script. False with a reason in *error when the display,
// the font, the screenshot folder or the script is not usable; the program
// should print the reason and end with a failure code. UI thread.
bool StartWindowSystem(const WindowSystemOptions& options, std::string* error);
// Writes the exit screenshot when it was not written yet, destroys the
// windows still open and closes the backend. UI thread.
void StopWindowSystem();
bool IsWindowSystemRunning();  // any thread
bool IsHeadless();             // any thread

// The logical screen size (0 when not running); any thread.
int ScreenWidth();
int ScreenHeight();

// Draws the screen as it stands and writes it as an 8-bit RGB PNG. UI
// thread. False when the file cannot be written.
bool SaveScreenshot(const std::string& path);
// The composed screen as RGB triples, top row first; UI thread.
bool CaptureScreen(std::vector<uint8_t>* rgb, int* width, int* height);

// Keeps the desktop's screen saver away while video plays; any thread.
void SystemIdleTimerReset();

}  // namespace pallux
