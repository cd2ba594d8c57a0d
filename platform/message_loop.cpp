// The posted-message queue, sending, timers and the loop that serves them,
// the input and the key script.
#include <algorithm>
#include <climits>

#include "platform/trace.h"
#include "platform/window_backend.h"
#include "platform/window_internal.h"

namespace pallux {
namespace detail {

namespace {
// This storage outlives the loop, but Sys hands it out only while g_running is set, so every
// function below returns early before start or after stop.
System g_system;
std::atomic<bool> g_running{false};
// Messages handled per turn of the loop, so that input and timers are
// served even while a window keeps posting to itself.
constexpr int kMessagesPerTurn = 64;
}  // namespace

// Gives access to the state whether or not the system is running, unlike Sys.
System& SystemStorage() { return g_system; }
void SetSystemRunning(bool running) { g_running.store(running); }
System* Sys() { return g_running.load() ? &g_system : nullptr; }

bool OnUiThread() {
  System* sys = Sys();
  return sys && std::this_thread::get_id() == sys->uiThread;
}

void Wake() {
  System* sys = Sys();
  if (sys) sys->wake.notify_all();
}

// Only flags the screen and wakes the loop; the actual present happens in the next PumpOnce.
void MarkScreenDirty() {
  System* sys = Sys();
  if (!sys) return;
  sys->screenDirty.store(true);
  sys->wake.notify_all();
}

// When the system is not running, this reports a quit.
bool QuitRequested() {
  System* sys = Sys();
  if (!sys) return true;
  std::lock_guard lock(sys->mutex);
  return sys->quitRequested;
}

// On the UI thread fn runs inline. Otherwise it is queued and the caller blocks up to
// uiCallTimeoutMs. A task still Pending at the timeout is marked Abandoned, which RunUiTasks
// skips. A task already Running is waited for without limit, because fn uses the caller's stack.
bool RunOnUiThread(const std::function<void()>& fn) {
  System* sys = Sys();
  if (!sys) return false;
  if (OnUiThread()) {
    fn();
    return true;
  }
  auto task = std::make_shared<UiTask>();
  task->fn = fn;  // refers to the caller's stack: it must not run after we return
  std::unique_lock lock(sys->mutex);
  sys->tasks.push_back(task);
  sys->wake.notify_all();
  bool finished = sys->wake.wait_for(lock, std::chrono::milliseconds(sys->options.uiCallTimeoutMs),
                                     [&] { return task->state == UiTask::State::Done; });
  if (finished) return true;
  // The state is read with the mutex held, so the UI thread cannot start the task between this
  // check and marking it Abandoned.
  if (task->state == UiTask::State::Pending) {
    task->state = UiTask::State::Abandoned;
    return false;
  }
  // Already running on the UI thread: it uses our stack, so wait it out.
  sys->wake.wait(lock, [&] { return task->state == UiTask::State::Done; });
  return true;
}

// Fire and forget: the task owns fn, so fn must capture by value anything it needs later.
void PostUiTask(std::function<void()> fn) {
  System* sys = Sys();
  if (!sys) return;
  auto task = std::make_shared<UiTask>();
  task->fn = std::move(fn);
  {
    std::lock_guard lock(sys->mutex);
    sys->tasks.push_back(task);
  }
  sys->wake.notify_all();
}

// Tasks are taken one at a time under the mutex and run unlocked, so a task may queue more tasks,
// and those run in this same call. Clearing fn after Done releases its captures, and the notify
// wakes a waiting RunOnUiThread.
void RunUiTasks() {
  System* sys = Sys();
  for (;;) {
    std::shared_ptr<UiTask> task;
    {
      std::lock_guard lock(sys->mutex);
      if (sys->tasks.empty()) return;
      task = sys->tasks.front();
      sys->tasks.pop_front();
      if (task->state != UiTask::State::Pending) continue;
      task->state = UiTask::State::Running;
    }
    task->fn();
    {
      std::lock_guard lock(sys->mutex);
      task->state = UiTask::State::Done;
      task->fn = nullptr;
    }
    sys->wake.notify_all();
  }
}

// Only dialogs and main windows have procedures; controls and unknown ids yield 0. For a dialog,
// an unhandled WM_CLOSE ends it with IDCANCEL.
LRESULT CallProc(uint32_t id, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto wnd = LookupId(id);
  if (!wnd) return 0;
  HWND h = ToHandle(id);
  if (wnd->kind == WndKind::Dialog) {
    auto proc = wnd->dialogProc;  // kept alive while it runs
    intptr_t handled = proc ? (*proc)(h, msg, wParam, lParam) : 0;
    if (!handled && msg == WM_CLOSE) EndDialog(h, IDCANCEL);
    return handled;
  }
  if (wnd->kind == WndKind::Main) {
    auto proc = wnd->proc;
    return proc ? (*proc)(h, msg, wParam, lParam) : 0;
  }
  return 0;
}

// Sends WM_COMMAND with the control id in the low word, the code in the high word and the
// control's handle in lParam. Non-controls are ignored.
void NotifyParent(const Wnd& control, uint16_t code) {
  if (control.kind != WndKind::Control) return;
  CallProc(control.parent, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(control.ctrlId), code),
           reinterpret_cast<LPARAM>(ToHandle(control.id)));
}

// Thread timers (hwnd 0) are never removed here.
void KillWindowTimers(uint32_t hwnd) {
  System* sys = Sys();
  if (!sys) return;
  auto& t = sys->timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && hwnd != 0; }), t.end());
}

namespace {

// Fires every due timer once; returns ms until the next one (UINT_MAX none).
uint32_t RunTimers() {
  // Due timers are collected first because callbacks may add, kill or restart timers, which would
  // invalidate iterators. The signed difference survives tick wraparound: due 0xFFFFFFF0 with now
  // 0x10 gives 32, which is due.
  System* sys = Sys();
  uint32_t now = GetTickCount();
  std::vector<std::pair<uint32_t, UINT>> due;
  for (const Timer& t : sys->timers) {
    if (static_cast<int32_t>(now - t.due) >= 0) due.emplace_back(t.hwnd, t.id);
  }
  for (const auto& entry : due) {
    const uint32_t hwnd = entry.first;
    const UINT id = entry.second;
    // A callback may have killed or restarted this timer meanwhile.
    auto it = std::find_if(sys->timers.begin(), sys->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // A timer restarted by SetTimer meanwhile has a future due time and is skipped.
    if (it == sys->timers.end() || static_cast<int32_t>(now - it->due) < 0) continue;
    // The next deadline counts from now, so a late timer fires once rather than catching up on
    // missed periods.
    it->due = GetTickCount() + it->period;
    // The shared copy keeps the callback alive even if it kills or replaces its own timer.
    auto callback = it->callback;
    if (callback) {
      (*callback)(ToHandle(hwnd), id);
    } else {
      CallProc(hwnd, WM_TIMER, id, 0);
    }
  }
  // An overdue timer makes the wait 0.
  uint32_t wait = UINT_MAX;
  now = GetTickCount();
  for (const Timer& t : sys->timers) {
    int32_t left = static_cast<int32_t>(t.due - now);
    wait = std::min<uint32_t>(wait, left > 0 ? static_cast<uint32_t>(left) : 0);
  }
  return wait;
}

// Handles up to kMessagesPerTurn posted messages; returns how many.
int DispatchPosted() {
  // Each message is taken under the mutex and handled unlocked, so handlers may post. Dropping the
  // paintPending mark before dispatch lets a paint posted during handling be queued again.
  // Dispatch stops once a quit is requested.
  System* sys = Sys();
  int handled = 0;
  while (handled < kMessagesPerTurn) {
    QueuedMessage m;
    {
      std::lock_guard lock(sys->mutex);
      if (sys->queue.empty() || sys->quitRequested) break;
      m = sys->queue.front();
      sys->queue.pop_front();
      if (m.msg == WM_PAINT) sys->paintPending.erase(m.hwnd);
    }
    ++handled;
    CallProc(m.hwnd, m.msg, m.wParam, m.lParam);
  }
  return handled;
}

}  // namespace

// The dirty flag is cleared before composing, so a mark made during composition causes another
// present.
void PresentNow() {
  System* sys = Sys();
  if (!sys || !sys->backend || !OnUiThread()) return;
  sys->screenDirty.store(false);
  ComposeScreen();
  std::lock_guard lock(sys->screen->mutex);
  sys->backend->Present(sys->screen->pixels.data(), sys->screen->width, sys->screen->height);
}

// One turn, in this order: raise and keep-awake requests, UI tasks, input, timers, the exit-after
// deadline, posted messages, the key script, then present. It returns without sleeping if any
// message or input was handled. Otherwise it sleeps for the smallest of maxWaitMs, the next timer,
// the deadline, the key script's step and the backend's poll interval. False means quit.
bool PumpOnce(uint32_t maxWaitMs) {
  System* sys = Sys();
  if (!sys || QuitRequested()) return false;
  if (sys->raiseRequested.exchange(false)) sys->backend->Raise();
  if (sys->keepAwakeRequested.exchange(false)) sys->backend->KeepAwake();

  RunUiTasks();
  std::vector<InputEvent> events;
  sys->backend->Poll(&events);
  for (const auto& e : events) HandleInput(e);

  uint32_t wait = std::min(maxWaitMs, RunTimers());

  // Fires once. For example, exitAfterMs 5000 with 4200 elapsed limits this turn's wait to 800 ms.
  if (sys->options.exitAfterMs >= 0 && !sys->exitAfterFired) {
    uint32_t elapsed = TicksSince(sys->startTick);
    if (static_cast<int64_t>(elapsed) >= sys->options.exitAfterMs) {
      sys->exitAfterFired = true;
      Trace("[window] --exit-after %lld ms reached\n", static_cast<long long>(sys->options.exitAfterMs));
      PostQuitMessage(0);
    } else {
      wait = std::min<uint32_t>(wait, static_cast<uint32_t>(sys->options.exitAfterMs - elapsed));
    }
  }

  int handled = DispatchPosted();
  bool idle;
  {
    std::lock_guard lock(sys->mutex);
    idle = sys->queue.empty();
  }
  wait = std::min(wait, StepKeyScript(idle));

  if (sys->screenDirty.load()) PresentNow();
  if (QuitRequested()) return false;
  if (handled > 0 || !events.empty()) return true;

  wait = std::min(wait, sys->backend->PollIntervalMs());
  std::unique_lock lock(sys->mutex);
  // The sleep also ends early on a posted message, a task, a quit, a dirty screen or a raise
  // request.
  sys->wake.wait_for(lock, std::chrono::milliseconds(wait), [&] {
    return !sys->queue.empty() || !sys->tasks.empty() || sys->quitRequested || sys->screenDirty.load() ||
           sys->raiseRequested.load();
  });
  return !sys->quitRequested;
}

}  // namespace detail

using namespace detail;

// Unknown windows and controls are refused. A second WM_PAINT for a window that already has one
// queued is dropped but still reported as success.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  System* sys = Sys();
  if (!sys) return false;
  uint32_t id = FromHandle(hwnd);
  {
    std::lock_guard lock(sys->mutex);
    auto found = sys->windows.find(id);
    if (found == sys->windows.end() || found->second->kind == WndKind::Control) return false;
    if (msg == WM_PAINT && !sys->paintPending.insert(id).second) return true;
    sys->queue.push_back({id, msg, wParam, lParam});
  }
  sys->wake.notify_all();
  return true;
}

// Runs the procedure on the UI thread through OnUiThreadResult, with 0 as its default result.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  uint32_t id = FromHandle(hwnd);
  return OnUiThreadResult<LRESULT>(0, [&] { return CallProc(id, msg, wParam, lParam); });
}

// Only the first call sets the exit code; later calls return at once.
void PostQuitMessage(int exitCode) {
  System* sys = Sys();
  if (!sys) return;
  {
    std::lock_guard lock(sys->mutex);
    if (sys->quitRequested) return;
    sys->quitRequested = true;
    sys->exitCode = exitCode;
  }
  sys->wake.notify_all();
  // The screen as it stands when the program decides to end, before its
  // windows go away.
  if (OnUiThread()) WriteExitScreenshot();
}

// Runs only on the UI thread, waking at least every 100 ms.
int RunMessageLoop() {
  System* sys = Sys();
  if (!sys || !OnUiThread()) return 0;
  while (PumpOnce(100)) {
  }
  WriteExitScreenshot();
  std::lock_guard lock(sys->mutex);
  return sys->exitCode;
}

// If a paint is pending, it is run now and the queued WM_PAINT is removed so the window is not
// painted twice. Otherwise nothing happens.
void UpdateWindow(HWND hwnd) {
  System* sys = Sys();
  if (!sys || !OnUiThread()) return;
  uint32_t id = FromHandle(hwnd);
  bool pending = false;
  {
    std::lock_guard lock(sys->mutex);
    if (sys->paintPending.erase(id)) {
      pending = true;
      auto& q = sys->queue;
      q.erase(std::remove_if(q.begin(), q.end(), [&](const QueuedMessage& m) { return m.hwnd == id && m.msg == WM_PAINT; }),
              q.end());
    }
  }
  if (pending) CallProc(id, WM_PAINT, 0, 0);
}

// The same name always gets the same value. New names are numbered in order from
// WM_REGISTERED_FIRST, and 0 is returned for an empty name or once values would pass 0xFFFF.
UINT RegisterWindowMessage(const std::u16string& name) {
  System* sys = Sys();
  if (!sys || name.empty()) return 0;
  std::lock_guard lock(sys->mutex);
  auto found = sys->registered.find(name);
  if (found != sys->registered.end()) return found->second;
  UINT value = WM_REGISTERED_FIRST + static_cast<UINT>(sys->registered.size());
  if (value > 0xFFFF) return 0;
  sys->registered[name] = value;
  return value;
}

// Window timers keep the caller's id. With no window a callback is required and a fresh id
// replaces timerId. A zero elapse becomes 1 ms. An existing timer with the same window and id is
// replaced, which restarts its period.
UINT SetTimer(HWND hwnd, UINT timerId, uint32_t elapseMs, TimerProc callback) {
  System* sys = Sys();
  if (!sys || !OnUiThread()) return 0;
  uint32_t id = FromHandle(hwnd);
  if (hwnd) {
    auto wnd = LookupId(id);
    if (!wnd || wnd->kind == WndKind::Control) return 0;
  } else {
    if (!callback) return 0;
    timerId = sys->nextTimerId++;
  }
  Timer t;
  t.hwnd = id;
  t.id = timerId;
  t.period = std::max<uint32_t>(1, elapseMs);
  t.due = GetTickCount() + t.period;
  if (callback) t.callback = std::make_shared<const TimerProc>(std::move(callback));
  auto it = std::find_if(sys->timers.begin(), sys->timers.end(),
                         [&](const Timer& x) { return x.hwnd == id && x.id == timerId; });
  if (it != sys->timers.end()) {
    *it = t;
  } else {
    sys->timers.push_back(t);
  }
  Wake();
  return timerId;
}

bool KillTimer(HWND hwnd, UINT timerId) {
  System* sys = Sys();
  if (!sys || !OnUiThread()) return false;
  uint32_t id = FromHandle(hwnd);
  auto& t = sys->timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == id && x.id == timerId; });
  if (it == t.end()) return false;
  t.erase(it);
  return true;
}

// Only requests the raise; the backend raises the window in the next PumpOnce.
bool SetForegroundWindow(HWND hwnd) {
  System* sys = Sys();
  if (!sys || !IsWindow(hwnd)) return false;
  sys->raiseRequested.store(true);
  sys->wake.notify_all();
  return true;
}

// The request is carried out by the next PumpOnce; it does not wake the loop.
void SystemIdleTimerReset() {
  System* sys = Sys();
  if (!sys) return;
  sys->keepAwakeRequested.store(true);
}

}  // namespace pallux
