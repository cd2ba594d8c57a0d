// Shared state of the window layer's source files; not for use above
// platform/. One System exists per process while the window system runs.
//
// Locking: System::mutex guards the window map, the stack, the posted queue,
// registered names and the fields of Wnd marked "locked" (they are read by
// other threads). Everything else is touched by the UI thread only. A
// Surface has its own mutex, because worker threads draw into windows.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/app.h"
#include "platform/draw.h"
#include "platform/time.h"
#include "platform/window.h"

namespace pallux {

// The pixels of a window's client area: BGR triples, top row first.
class Surface {
 public:
  std::mutex mutex;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  bool isWindow = false;  // drawing into it asks for the screen to be redrawn
  // Resizes keeping the top left content; new pixels get `fill`. Caller
  // holds the mutex.
  void Resize(int newWidth, int newHeight, COLORREF fill);
};

namespace detail {

class Backend;
struct MenuBarState;

struct KeyScriptPlayer {
  std::vector<KeyStep> steps;
  size_t next = 0;
  uint32_t due = 0;  // tick when the next step may run
};

enum class WndKind { Main, Dialog, Control };

struct ControlRow {
  std::u16string text;
  intptr_t data = 0;
};

struct ControlState {
  ControlKind kind = ControlKind::Static;
  uint32_t style = 0;
  std::vector<ControlRow> rows;  // list and combo boxes
  int sel = -1;
  int top = 0;                   // first row shown
  size_t limit = 0;              // edit: 0 = none
  SYSTEMTIME value{};            // pickers
  int field = 0;                 // picker field with the focus
  int typedDigits = 0;           // digits typed into that field so far
  int typedValue = 0;            // and their value
  bool dropped = false;          // combo: list open
  int dropSel = -1;
};

struct Wnd {
  uint32_t id = 0;
  WndKind kind = WndKind::Main;
  int ctrlId = 0;            // control: its id in the dialog table
  std::u16string className;  // locked
  std::u16string text;       // locked: title, or a control's text
  bool visible = false;      // locked
  std::shared_ptr<const WindowProc> proc;
  std::shared_ptr<const DialogProc> dialogProc;
  uint32_t parent = 0;                // control: its window; dialog: its owner
  std::shared_ptr<Surface> surface;   // windows only
  std::vector<uint32_t> children;     // controls, in focus order
  uint32_t focus = 0;
  RECT rect;  // control: in its window's client coordinates; written locked
  ControlState ctl;
  std::unique_ptr<MenuBarState> menuBar;
  std::atomic<bool> hasMenuBar{false};  // menuBar set; read by any thread
  bool dialogEnded = false;
  intptr_t dialogResult = 0;
  ~Wnd();
};

struct Timer {
  uint32_t hwnd = 0;
  UINT id = 0;
  uint32_t period = 1;
  uint32_t due = 0;
  std::shared_ptr<const TimerProc> callback;
};

struct QueuedMessage {
  uint32_t hwnd = 0;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Sizes of the layer's own parts of the screen, from the screen size.
struct Layout {
  int titleHeight = 0;
  int barHeight = 0;
  int uiFontHeight = 0;  // controls, menus, title
  double scaleX = 1.0;   // dialog units to pixels
  double scaleY = 1.0;
};

struct MessageBoxState {
  std::u16string text;
  std::u16string caption;
  UINT flags = 0;
  bool done = false;
  intptr_t result = IDOK;
};

// Work handed to the UI thread by another thread (RunOnUiThread).
struct UiTask {
  enum class State { Pending, Running, Done, Abandoned };
  std::function<void()> fn;
  State state = State::Pending;  // locked by System::mutex
};

struct System {
  // ---- locked ----
  std::deque<std::shared_ptr<UiTask>> tasks;
  std::mutex mutex;
  std::condition_variable wake;
  std::map<uint32_t, std::shared_ptr<Wnd>> windows;
  std::vector<uint32_t> stack;  // main windows and dialogs, oldest first
  std::deque<QueuedMessage> queue;
  std::set<uint32_t> paintPending;
  std::map<std::u16string, UINT> registered;
  uint32_t nextId = 1;
  bool quitRequested = false;
  int exitCode = 0;
  // ---- any thread ----
  std::atomic<bool> screenDirty{true};
  std::atomic<bool> headless{false};
  std::atomic<int> width{0};
  std::atomic<int> height{0};
  std::atomic<bool> busyCursor{false};
  std::atomic<bool> raiseRequested{false};
  std::atomic<bool> keepAwakeRequested{false};
  std::thread::id uiThread;
  // ---- UI thread ----
  WindowSystemOptions options;
  Layout layout;
  FontPtr uiFont;
  std::unique_ptr<Backend> backend;
  std::vector<Timer> timers;
  UINT nextTimerId = 0x10000;
  std::shared_ptr<Surface> screen;  // the composed screen
  std::vector<MessageBoxState*> boxes;  // open message boxes, newest last
  std::unique_ptr<KeyScriptPlayer> script;
  uint32_t startTick = 0;
  bool exitShotTaken = false;
  bool exitAfterFired = false;
  int shotCounter = 0;
};

// The running system, nullptr when not started. Any thread.
System* Sys();
// The one System record (it outlives every run, so a late call from a
// worker thread never meets freed memory) and its running switch.
System& SystemStorage();
void SetSystemRunning(bool running);
bool OnUiThread();

inline HWND ToHandle(uint32_t id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }
inline uint32_t FromHandle(HWND h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }

// The window (or control) behind a handle; nullptr when stale. Any thread.
std::shared_ptr<Wnd> Lookup(HWND hwnd);
std::shared_ptr<Wnd> LookupId(uint32_t id);
// Runs fn on the UI thread: at once when called there, else by the loop,
// waiting at most options.uiCallTimeoutMs. False when it did not run (no
// window system, or the UI thread did not come to it in time; it then never
// runs). Any thread.
bool RunOnUiThread(const std::function<void()>& fn);
// Queues fn for the UI thread without waiting; fn must own what it uses.
void PostUiTask(std::function<void()> fn);
// Runs the queued tasks (UI thread).
void RunUiTasks();
// Runs `op` on the UI thread and returns its result, `failed` when it could
// not run there.
template <class R, class Op>
R OnUiThreadResult(R failed, Op op) {
  if (OnUiThread()) return op();
  R result = failed;
  if (!RunOnUiThread([&] { result = op(); })) return failed;
  return result;
}

// Wakes the message loop (new message, new pixels). Any thread.
void Wake();
void MarkScreenDirty();

// ---- UI thread helpers shared by the files of the layer ----
// The shown window: the newest visible entry of the stack; nullptr if none.
std::shared_ptr<Wnd> ActiveWindow();
// Client rectangle of a window in screen coordinates.
RECT ClientAreaOnScreen(const Wnd& wnd);
// Calls the window's procedure (main or dialog); 0 for a stale window.
LRESULT CallProc(uint32_t hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Sends WM_COMMAND(id, code) from a control to its window.
void NotifyParent(const Wnd& control, uint16_t code);
// Runs timers, input, the key script and posted messages once, waiting at
// most maxWaitMs when nothing is to do. Returns false once quit was asked.
bool PumpOnce(uint32_t maxWaitMs);
bool QuitRequested();
// Removes a window's timers.
void KillWindowTimers(uint32_t hwnd);
// Frees a window and its controls (no messages sent).
void ForgetWindow(uint32_t id);
// A new window record (a surface for windows) and its entry in the map
// (and, for windows, the stack); AddWindow returns the new id.
std::shared_ptr<Wnd> NewWindow(WndKind kind, const std::u16string& className, const std::u16string& title);
uint32_t AddWindow(const std::shared_ptr<Wnd>& wnd);
// Fits a window's surface to its client area (after a menu bar comes).
void ResizeToClientArea(Wnd& wnd);
bool IsFocusable(const Wnd& control);
// Draws the screen into Sys()->screen.
void ComposeScreen();
// Composes and shows the screen at once (UI thread).
void PresentNow();
void WriteExitScreenshot();

// Input from a backend or the key script.
struct InputEvent {
  enum class Kind { KeyDown, KeyUp, Char, MouseDown, MouseUp, MouseWheel, CloseRequest };
  Kind kind = Kind::KeyDown;
  UINT key = 0;
  char16_t ch = 0;
  int x = 0;
  int y = 0;
};
void HandleInput(const InputEvent& event);

// Default key handling of the focused control and focus movement; true
// when the key was used.
bool ControlDefaultKey(Wnd& window, UINT key);
bool ControlDefaultChar(Wnd& window, char16_t ch);
// A click at a point of the client area (client coordinates); true when a
// control took it.
bool ControlClick(Wnd& window, int x, int y);
// Closes any open combo list of the window; true when one was open.
bool CloseComboLists(Wnd& window);
// The open combo list of the window, nullptr when none.
Wnd* OpenComboList(Wnd& window);
bool ComboListKey(Wnd& window, Wnd& combo, UINT key);

// Picker values: a real calendar date and a time of day.
bool PickerValueValid(const SYSTEMTIME& v);
void FillDayOfWeek(SYSTEMTIME* v);
// Height of one row of a list, combo list or menu.
int RowHeight();
// Where the open list of a combo box is drawn, in client coordinates, and
// how many rows it shows.
RECT ComboListRect(const Wnd& window, const Wnd& combo, int* visibleRows);

// Menu bar parts used by input and drawing.
bool MenuBarKey(Wnd& window, UINT key);
bool MenuBarClick(Wnd& window, int x, int y);  // screen coordinates
void DrawMenuBar(Wnd& window, Dc& dc);
void DrawControls(Wnd& window, Dc& dc);
void DrawMessageBox(const MessageBoxState& box, Dc& dc);
bool MessageBoxKey(MessageBoxState& box, UINT key);
void MessageBoxClick(MessageBoxState& box, int x, int y);

// Key script player.
void StartKeyScript(std::vector<KeyStep> steps);
// Runs the next step when due; returns the ms until it is due (UINT32_MAX
// when no step is left).
uint32_t StepKeyScript(bool queueIdle);

}  // namespace detail
}  // namespace pallux
