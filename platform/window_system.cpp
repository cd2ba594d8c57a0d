// Windows and controls as numbered records: creation, destruction, text,
// rectangles, visibility, focus and lookup.
#include <algorithm>
#include <utility>

#include "platform/menubar_internal.h"
#include "platform/trace.h"
#include "platform/window_internal.h"

namespace pallux {
namespace detail {

Wnd::~Wnd() = default;

// Id 0 never names a record, because ids start at 1. The returned shared_ptr keeps the record
// alive after the lock drops, even if ForgetWindow removes it meanwhile.
std::shared_ptr<Wnd> LookupId(uint32_t id) {
  System* sys = Sys();
  if (!sys || id == 0) return nullptr;
  std::lock_guard lock(sys->mutex);
  auto found = sys->windows.find(id);
  return found == sys->windows.end() ? nullptr : found->second;
}

std::shared_ptr<Wnd> Lookup(HWND hwnd) { return LookupId(FromHandle(hwnd)); }

// Walks the stack newest first and skips hidden entries, so a hidden dialog lets the window
// beneath it show. Controls are never on the stack.
std::shared_ptr<Wnd> ActiveWindow() {
  System* sys = Sys();
  if (!sys) return nullptr;
  std::lock_guard lock(sys->mutex);
  for (auto it = sys->stack.rbegin(); it != sys->stack.rend(); ++it) {
    auto found = sys->windows.find(*it);
    if (found != sys->windows.end() && found->second->visible) return found->second;
  }
  return nullptr;
}

// Every main window and dialog has the same client area: the full screen width, from below the
// title strip to the bottom, less the bar height when a menu bar is set. For example, an 800x600
// screen with title 20 and bar 24 gives {0,20,800,576}.
RECT ClientAreaOnScreen(const Wnd& wnd) {
  System* sys = Sys();
  RECT r;
  if (!sys) return r;
  r.left = 0;
  r.top = sys->layout.titleHeight;
  r.right = sys->width;
  r.bottom = sys->height - (wnd.hasMenuBar.load() ? sys->layout.barHeight : 0);
  return r;
}

// Keeps the old pixels at the top left and fills any new area with the window colour.
void ResizeToClientArea(Wnd& wnd) {
  if (!wnd.surface) return;
  RECT r = ClientAreaOnScreen(wnd);
  std::lock_guard lock(wnd.surface->mutex);
  wnd.surface->Resize(r.right - r.left, r.bottom - r.top, GetSysColor(COLOR_WINDOW));
}

// Controls get no surface, because they are drawn into their window's. The record is reachable by
// others only after AddWindow.
std::shared_ptr<Wnd> NewWindow(WndKind kind, const std::u16string& className, const std::u16string& title) {
  auto wnd = std::make_shared<Wnd>();
  wnd->kind = kind;
  wnd->className = className;
  wnd->text = title;
  if (kind != WndKind::Control) {
    wnd->surface = std::make_shared<Surface>();
    wnd->surface->isWindow = true;
    ResizeToClientArea(*wnd);
  }
  return wnd;
}

// Needs a running system, since sys is used without a check. Ids only rise within a run, so a
// stale handle cannot reach a newer window.
uint32_t AddWindow(const std::shared_ptr<Wnd>& wnd) {
  System* sys = Sys();
  std::lock_guard lock(sys->mutex);
  wnd->id = sys->nextId++;
  sys->windows[wnd->id] = wnd;
  if (wnd->kind != WndKind::Control) sys->stack.push_back(wnd->id);
  return wnd->id;
}

// The window and its direct controls leave the map, the stack and the pending paints under the
// lock. Their records are released only after the lock drops.
void ForgetWindow(uint32_t id) {
  System* sys = Sys();
  if (!sys) return;
  std::vector<std::shared_ptr<Wnd>> gone;  // freed outside the lock
  {
    std::lock_guard lock(sys->mutex);
    auto found = sys->windows.find(id);
    if (found == sys->windows.end()) return;
    gone.push_back(found->second);
    for (uint32_t child : found->second->children) {
      auto c = sys->windows.find(child);
      if (c != sys->windows.end()) gone.push_back(c->second);
      sys->windows.erase(child);
    }
    sys->windows.erase(found);
    sys->stack.erase(std::remove(sys->stack.begin(), sys->stack.end(), id), sys->stack.end());
    sys->paintPending.erase(id);
  }
  KillWindowTimers(id);
  // Menus are UI-thread records: drop them here, not wherever the last
  // reference to the window happens to go.
  for (auto& wnd : gone) wnd->menuBar.reset();
  MarkScreenDirty();
}

// Hidden controls and static controls never take the focus.
bool IsFocusable(const Wnd& c) {
  return c.visible && c.ctl.kind != ControlKind::Static;
}

}  // namespace detail

using namespace detail;

// The record is in the map before WM_CREATE, so the procedure can already use its handle. A reply
// of -1 removes the window again with no WM_DESTROY.
HWND CreateMainWindow(const std::u16string& className, const std::u16string& title, WindowProc proc) {
  if (!Sys() || !OnUiThread() || !proc) return nullptr;
  auto wnd = NewWindow(WndKind::Main, className, title);
  wnd->proc = std::make_shared<const WindowProc>(std::move(proc));
  uint32_t id = AddWindow(wnd);
  if (CallProc(id, WM_CREATE, 0, 0) == -1) {
    Trace("[window] WM_CREATE refused the window\n");
    ForgetWindow(id);
    return nullptr;
  }
  return ToHandle(id);
}

// Called off the UI thread, it reruns itself there and gives false when that fails. A dialog is
// ended with IDCANCEL. A control is taken from its parent's children and focus, then forgotten
// without any message.
bool DestroyWindow(HWND hwnd) {
  if (!OnUiThread()) return OnUiThreadResult<bool>(false, [&] { return DestroyWindow(hwnd); });
  auto wnd = Lookup(hwnd);
  if (!wnd) return false;
  if (wnd->kind == WndKind::Dialog) return EndDialog(hwnd, IDCANCEL);
  if (wnd->kind == WndKind::Control) {
    if (auto parent = LookupId(wnd->parent)) {
      auto& kids = parent->children;
      kids.erase(std::remove(kids.begin(), kids.end(), wnd->id), kids.end());
      if (parent->focus == wnd->id) parent->focus = 0;
    }
    ForgetWindow(wnd->id);
    return true;
  }
  // Dialogs above it end first; their loops send their WM_DESTROY.
  {
    System* sys = Sys();
    std::lock_guard lock(sys->mutex);
    // Marks every dialog on the stack, whatever its owner.
    for (uint32_t id : sys->stack) {
      auto found = sys->windows.find(id);
      if (found != sys->windows.end() && found->second->kind == WndKind::Dialog) {
        found->second->dialogEnded = true;
        found->second->dialogResult = IDCANCEL;
      }
    }
  }
  CallProc(wnd->id, WM_DESTROY, 0, 0);
  ForgetWindow(wnd->id);
  return true;
}

// WM_CLOSE is the only message with a default action, and every message returns 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_CLOSE) {
    auto wnd = Lookup(hwnd);
    if (!wnd) return 0;
    if (wnd->kind == WndKind::Dialog) {
      EndDialog(hwnd, IDCANCEL);
    } else {
      DestroyWindow(hwnd);
    }
  }
  return 0;
}

bool ShowWindow(HWND hwnd, int command) {
  if (!OnUiThread()) return OnUiThreadResult<bool>(false, [&] { return ShowWindow(hwnd, command); });
  auto wnd = Lookup(hwnd);
  if (!wnd) return false;
  // Any command other than SW_HIDE shows the window.
  bool show = command != SW_HIDE;
  {
    std::lock_guard lock(Sys()->mutex);
    wnd->visible = show;
  }
  // Hiding the focused control leaves its window with no focus; the focus does not move on to
  // another control.
  if (wnd->kind == WndKind::Control && !show) {
    if (auto parent = LookupId(wnd->parent); parent && parent->focus == wnd->id) parent->focus = 0;
  }
  // Showing a window posts WM_PAINT so its procedure fills the surface.
  if (wnd->kind != WndKind::Control && show) InvalidateRect(hwnd);
  MarkScreenDirty();
  return true;
}

bool IsWindow(HWND hwnd) { return Lookup(hwnd) != nullptr; }

bool IsWindowVisible(HWND hwnd) {
  auto wnd = Lookup(hwnd);
  if (!wnd) return false;
  std::lock_guard lock(Sys()->mutex);
  return wnd->visible;
}

bool SetWindowText(HWND hwnd, const std::u16string& text) {
  if (!OnUiThread()) return OnUiThreadResult<bool>(false, [&] { return SetWindowText(hwnd, text); });
  auto wnd = Lookup(hwnd);
  if (!wnd) return false;
  std::u16string value = text;
  // An edit limit cuts the text: limit 4 with "abcdef" stores "abcd". EN_CHANGE follows every set
  // on an edit, even one that leaves the text unchanged.
  if (wnd->kind == WndKind::Control && wnd->ctl.kind == ControlKind::Edit && wnd->ctl.limit > 0 &&
      value.size() > wnd->ctl.limit) {
    value.resize(wnd->ctl.limit);
  }
  {
    std::lock_guard lock(Sys()->mutex);
    wnd->text = value;
  }
  MarkScreenDirty();
  if (wnd->kind == WndKind::Control && wnd->ctl.kind == ControlKind::Edit) NotifyParent(*wnd, EN_CHANGE);
  return true;
}

// text is a locked field, so any thread may read it here.
std::u16string GetWindowText(HWND hwnd) {
  auto wnd = Lookup(hwnd);
  if (!wnd) return u"";
  std::lock_guard lock(Sys()->mutex);
  return wnd->text;
}

// The origin is always 0,0. A control reports the size of its rect, and a window the size of the
// shared client area.
bool GetClientRect(HWND hwnd, RECT* rect) {
  auto wnd = Lookup(hwnd);
  if (!wnd || !rect) return false;
  std::lock_guard lock(Sys()->mutex);
  if (wnd->kind == WndKind::Control) {
    *rect = {0, 0, wnd->rect.right - wnd->rect.left, wnd->rect.bottom - wnd->rect.top};
  } else {
    RECT r = ClientAreaOnScreen(*wnd);
    *rect = {0, 0, r.right - r.left, r.bottom - r.top};
  }
  return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
  auto wnd = Lookup(hwnd);
  if (!wnd || !rect) return false;
  std::lock_guard lock(Sys()->mutex);
  *rect = wnd->kind == WndKind::Control ? wnd->rect : ClientAreaOnScreen(*wnd);
  return true;
}

// Only controls move. Zero sizes are accepted and negative sizes refused.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height) {
  if (!OnUiThread()) return OnUiThreadResult<bool>(false, [&] { return MoveWindow(hwnd, x, y, width, height); });
  auto wnd = Lookup(hwnd);
  if (!wnd || wnd->kind != WndKind::Control || width < 0 || height < 0) return false;
  {
    std::lock_guard lock(Sys()->mutex);
    wnd->rect = {x, y, x + width, y + height};
  }
  MarkScreenDirty();
  return true;
}

// A control has no surface of its own, so it only asks for the screen to be composed again.
bool InvalidateRect(HWND hwnd) {
  auto wnd = Lookup(hwnd);
  if (!wnd) return false;
  if (wnd->kind == WndKind::Control) {
    MarkScreenDirty();
    return true;
  }
  return PostMessage(hwnd, WM_PAINT, 0, 0);
}

// Searches main windows and dialogs, oldest first. An empty argument matches any value.
HWND FindWindow(const std::u16string& className, const std::u16string& title) {
  System* sys = Sys();
  if (!sys) return nullptr;
  std::lock_guard lock(sys->mutex);
  for (uint32_t id : sys->stack) {
    const Wnd& w = *sys->windows.at(id);
    if ((className.empty() || w.className == className) && (title.empty() || w.text == title)) return ToHandle(id);
  }
  return nullptr;
}

HWND GetActiveWindow() {
  auto wnd = ActiveWindow();
  return wnd ? ToHandle(wnd->id) : nullptr;
}

// Sets the focus in the control's own window, which need not be the shown one. Any open combo list
// of that window closes. Returns the previous focus, or nullptr when there was none.
HWND SetFocus(HWND control) {
  if (!OnUiThread()) return OnUiThreadResult<HWND>(nullptr, [&] { return SetFocus(control); });
  auto c = Lookup(control);
  if (!c || c->kind != WndKind::Control || !IsFocusable(*c)) return nullptr;
  auto parent = LookupId(c->parent);
  if (!parent) return nullptr;
  uint32_t previous = std::exchange(parent->focus, c->id);
  CloseComboLists(*parent);
  MarkScreenDirty();
  return previous ? ToHandle(previous) : nullptr;
}

// Reports only the focus of the shown window. Focus is UI-thread state, so the call is run there.
HWND GetFocus() {
  if (!OnUiThread()) return OnUiThreadResult<HWND>(nullptr, [&] { return GetFocus(); });
  auto wnd = ActiveWindow();
  return wnd && wnd->focus ? ToHandle(wnd->focus) : nullptr;
}

}  // namespace pallux
