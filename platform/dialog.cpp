// Modal dialogs built from tables: the controls, the modal loop and the
// dialog item helpers.
#include <cmath>
#include <set>

#include "platform/controls.h"
#include "platform/trace.h"
#include "platform/window_internal.h"

namespace pallux {

using namespace detail;

namespace {

int Scale(int32_t value, double factor) { return static_cast<int>(std::lround(value * factor)); }

// Builds one child control from a template item, scales its template rectangle by the layout
// factors, registers it, and appends its id to the dialog's children in template order. The
// default-focus search in DialogBox and GetDlgItem both walk that order.
void AddControl(Wnd& dialog, const DialogItem& item) {
  const Layout& layout = Sys()->layout;
  auto c = NewWindow(WndKind::Control, u"", item.text);
  c->ctrlId = item.id;
  c->parent = dialog.id;
  c->visible = !item.hidden;
  c->ctl.kind = item.kind;
  c->ctl.style = item.style;
  c->rect = {Scale(item.rect.left, layout.scaleX), Scale(item.rect.top, layout.scaleY),
             Scale(item.rect.right, layout.scaleX), Scale(item.rect.bottom, layout.scaleY)};
  // Date and time pickers start at the current local time, with milliseconds cleared.
  if (item.kind == ControlKind::DatePicker || item.kind == ControlKind::TimePicker) {
    GetLocalTime(&c->ctl.value);
    c->ctl.value.wMilliseconds = 0;
  }
  // The item text is not kept as content for list and combo boxes; they start empty.
  if (item.kind == ControlKind::ListBox || item.kind == ControlKind::ComboBox) c->text.clear();
  dialog.children.push_back(AddWindow(c));
}

}  // namespace

intptr_t DialogBox(const DialogTemplate& dialogTemplate, HWND owner, DialogProc proc, LPARAM initParam) {
  System* sys = Sys();
  if (!sys || !OnUiThread() || !proc) return -1;
  // A pending quit cancels the dialog before anything is built.
  if (QuitRequested()) return IDCANCEL;
  if (owner && !IsWindow(owner)) return -1;
  // Positive ids must be unique, and a duplicate aborts before any window exists. Ids of zero or
  // below are not checked and may repeat.
  std::set<int> ids;
  for (const auto& item : dialogTemplate.items) {
    if (item.id > 0 && !ids.insert(item.id).second) {
      Trace("[window] dialog %d: item id %d used twice\n", dialogTemplate.id, item.id);
      return -1;
    }
  }
  auto dialog = NewWindow(WndKind::Dialog, u"Dialog", dialogTemplate.title);
  dialog->dialogProc = std::make_shared<const DialogProc>(std::move(proc));
  dialog->parent = FromHandle(owner);
  dialog->visible = true;
  // The dialog is registered before its controls are built, because each control records dialog.id
  // as its parent.
  uint32_t id = AddWindow(dialog);
  for (const auto& item : dialogTemplate.items) AddControl(*dialog, item);
  HWND h = ToHandle(id);
  Trace("[window] dialog %d opens\n", dialogTemplate.id);
  MarkScreenDirty();

  // A nonzero WM_INITDIALOG result asks for default focus, but only if the procedure set none
  // itself. The first focusable child in template order then gets it.
  if (CallProc(id, WM_INITDIALOG, 0, initParam) != 0 && dialog->focus == 0) {
    for (uint32_t child : dialog->children) {
      auto c = LookupId(child);
      if (c && IsFocusable(*c)) {
        dialog->focus = child;
        break;
      }
    }
  }
  InvalidateRect(h);
  // The loop pumps with a 50 ms wait until EndDialog sets dialogEnded. If PumpOnce reports false,
  // the loop stops and the result is IDCANCEL unless the dialog had already ended.
  while (!dialog->dialogEnded) {
    if (!PumpOnce(50)) {
      if (!dialog->dialogEnded) dialog->dialogResult = IDCANCEL;
      break;
    }
  }
  // WM_DESTROY is sent while the dialog is still registered, and the result is read before
  // ForgetWindow.
  CallProc(id, WM_DESTROY, 0, 0);
  intptr_t result = dialog->dialogResult;
  ForgetWindow(id);
  Trace("[window] dialog %d ends with %ld\n", dialogTemplate.id, static_cast<long>(result));
  // What was under the dialog shows again and is asked to repaint.
  if (auto below = ActiveWindow()) InvalidateRect(ToHandle(below->id));
  return result;
}

bool EndDialog(HWND dialog, intptr_t result) {
  // When called off the UI thread, the call is rerun on the UI thread; the result is false if that
  // cannot be done.
  if (!OnUiThread()) return OnUiThreadResult<bool>(false, [&] { return EndDialog(dialog, result); });
  auto wnd = Lookup(dialog);
  if (!wnd || wnd->kind != WndKind::Dialog) return false;
  // Only the first call's result is kept. Later calls still return true.
  if (!wnd->dialogEnded) {
    wnd->dialogEnded = true;
    wnd->dialogResult = result;
  }
  // Wakes the pump so the modal loop sees the flag without waiting out its timeout.
  Wake();
  return true;
}

// Searches only direct children and returns the first match. Any window that is not a control may
// be searched, not only dialogs.
HWND GetDlgItem(HWND dialog, int id) {
  if (!OnUiThread()) return OnUiThreadResult<HWND>(nullptr, [&] { return GetDlgItem(dialog, id); });
  auto wnd = Lookup(dialog);
  if (!wnd || wnd->kind == WndKind::Control) return nullptr;
  for (uint32_t child : wnd->children) {
    auto c = LookupId(child);
    if (c && c->ctrlId == id) return ToHandle(child);
  }
  return nullptr;
}

// Returns 0 for a stale handle or a non-control window.
int GetDlgCtrlID(HWND control) {
  auto wnd = Lookup(control);
  return wnd && wnd->kind == WndKind::Control ? wnd->ctrlId : 0;
}

bool SetDlgItemText(HWND dialog, int id, const std::u16string& text) {
  HWND item = GetDlgItem(dialog, id);
  return item && SetWindowText(item, text);
}

std::u16string GetDlgItemText(HWND dialog, int id, size_t maxChars) {
  HWND item = GetDlgItem(dialog, id);
  // maxChars counts a terminator, so at most maxChars − 1 characters come back: 5 with "Hello!"
  // gives "Hell". A value of 0 returns empty before maxChars − 1 could wrap.
  if (!item || maxChars == 0) return u"";
  std::u16string text = GetWindowText(item);
  if (text.size() > maxChars - 1) text.resize(maxChars - 1);
  return text;
}

}  // namespace pallux
