// The key script: parsing `--keys` and playing it from the message loop.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "platform/trace.h"
#include "platform/window_internal.h"

namespace pallux {

namespace {

// The longest wait step: one hour in milliseconds.
constexpr uint32_t kMaxWaitMs = 3600000;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool KeyByName(std::string_view name, UINT* key) {
  static const std::map<std::string, UINT> named = {
      {"f1", VK_F1},         {"f2", VK_F2},         {"up", VK_UP},         {"down", VK_DOWN},
      {"left", VK_LEFT},     {"right", VK_RIGHT},   {"enter", VK_RETURN},  {"return", VK_RETURN},
      {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},    {"back", VK_BACK},     {"backspace", VK_BACK},
      {"action", VK_ACTION}, {"space", ' '},
  };
  std::string lower = Lower(name);
  auto found = named.find(lower);
  if (found != named.end()) {
    *key = found->second;
    return true;
  }
  // A single letter or digit is its own key code, upper-cased: "a" becomes 'A'.
  if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) {
    *key = static_cast<UINT>(std::toupper(static_cast<unsigned char>(lower[0])));
    return true;
  }
  return false;
}

// Unsigned decimal digits only. More than 10 digits is rejected before accumulating, so v cannot
// overflow. With max 0xFFFF, "65536" fails.
bool Number(std::string_view text, uint32_t max, uint32_t* value) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > max) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

// Letters, digits, '-' and '_' only, at most 64 characters, so the name adds no separator or
// extension to the screenshot path.
bool ValidShotName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

// Splits at the first colon and lowercases the head. Without a colon, only "shot" and "exit" are
// words; anything else is a key name pressed down and up. So "wait" without an argument is read as
// a key name and fails, while "down:a" is key 'A' held down.
bool ParseStep(std::string_view step, KeyStep* out) {
  size_t colon = step.find(':');
  std::string head = Lower(step.substr(0, colon));
  std::string_view arg = colon == std::string_view::npos ? std::string_view() : step.substr(colon + 1);
  if (colon == std::string_view::npos) {
    if (head == "shot") {
      out->kind = KeyStep::Kind::Shot;
      return true;
    }
    if (head == "exit") {
      out->kind = KeyStep::Kind::Exit;
      return true;
    }
    out->kind = KeyStep::Kind::Press;
    return KeyByName(step, &out->key);
  }
  if (head == "down" || head == "up") {
    out->kind = head == "down" ? KeyStep::Kind::Down : KeyStep::Kind::Up;
    return KeyByName(arg, &out->key);
  }
  if (head == "wait") {
    out->kind = KeyStep::Kind::Wait;
    return Number(arg, kMaxWaitMs, &out->value);
  }
  if (head == "cmd") {
    out->kind = KeyStep::Kind::Cmd;
    return Number(arg, 0xFFFF, &out->value);
  }
  // An empty name after the colon fails ValidShotName; the bare "shot" form is what asks for a
  // numbered name.
  if (head == "shot") {
    out->kind = KeyStep::Kind::Shot;
    out->name = std::string(arg);
    return ValidShotName(arg);
  }
  if (head == "text") {
    out->kind = KeyStep::Kind::Text;
    out->text.assign(arg.begin(), arg.end());
    // Printable ASCII only: the script is typed on a command line.
    return !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) { return c >= 32 && c < 127; });
  }
  return false;
}

}  // namespace

// Splits on commas and trims each step; empty steps are skipped, so "a,,b," parses as two presses.
// Commas cannot be escaped, so a text step never contains one. On failure steps is left unchanged
// and error quotes the step.
bool ParseKeyScript(std::string_view script, std::vector<KeyStep>* steps, std::string* error) {
  std::vector<KeyStep> parsed;
  size_t start = 0;
  // The <= lets an empty script, or the segment after the last comma, be examined; the loop ends
  // through the npos break.
  while (start <= script.size()) {
    size_t comma = script.find(',', start);
    std::string_view raw = script.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    std::string_view step = Trim(raw);
    if (!step.empty()) {
      KeyStep s;
      if (!ParseStep(step, &s)) {
        if (error) *error = "key script: step \"" + std::string(step) + "\" is not understood";
        return false;
      }
      parsed.push_back(std::move(s));
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (steps) *steps = std::move(parsed);
  return true;
}

namespace detail {

// Replaces any running script; the first step waits one key gap.
void StartKeyScript(std::vector<KeyStep> steps) {
  System* sys = Sys();
  sys->script = std::make_unique<KeyScriptPlayer>();
  sys->script->steps = std::move(steps);
  sys->script->due = GetTickCount() + sys->options.keyGapMs;
}

namespace {

// The character a key types, 0 for none.
char16_t CharOf(UINT key) {
  // Digits type themselves, letters type lowercase with no shift, and space, backspace, enter and
  // escape type their own codes; other keys type nothing.
  if (key >= '0' && key <= '9') return static_cast<char16_t>(key);
  if (key >= 'A' && key <= 'Z') return static_cast<char16_t>(key - 'A' + 'a');
  if (key == ' ' || key == VK_BACK || key == VK_RETURN || key == VK_ESCAPE) return static_cast<char16_t>(key);
  return 0;
}

void Send(InputEvent::Kind kind, UINT key, char16_t ch = 0) {
  InputEvent e;
  e.kind = kind;
  e.key = key;
  e.ch = ch;
  HandleInput(e);
}

void KeyDown(UINT key) {
  Send(InputEvent::Kind::KeyDown, key);
  // The character follows the key down, as from a keyboard, so the window procedure sees
  // WM_KEYDOWN first and input handling can drop the character when the key was consumed.
  if (char16_t ch = CharOf(key)) Send(InputEvent::Kind::Char, 0, ch);
}

void Run(const KeyStep& step, KeyScriptPlayer& player) {
  System* sys = Sys();
  switch (step.kind) {
    case KeyStep::Kind::Press:
      KeyDown(step.key);
      Send(InputEvent::Kind::KeyUp, step.key);
      break;
    case KeyStep::Kind::Down: KeyDown(step.key); break;
    case KeyStep::Kind::Up: Send(InputEvent::Kind::KeyUp, step.key); break;
    case KeyStep::Kind::Text:
      // Text sends only character events, with no key down or up.
      for (char16_t ch : step.text) Send(InputEvent::Kind::Char, 0, ch);
      break;
    // Returns early so the wait replaces the usual key gap instead of adding to it.
    case KeyStep::Kind::Wait: player.due = GetTickCount() + step.value; return;
    case KeyStep::Kind::Shot: {
      std::string name = step.name;
      if (name.empty()) {
        char number[32];
        // Unnamed shots are numbered from shot-001 with a counter that runs across the whole run.
        std::snprintf(number, sizeof number, "shot-%03d", ++sys->shotCounter);
        name = number;
      }
      std::string path = sys->options.screenshotDir + "/" + name + ".png";
      if (!SaveScreenshot(path)) std::fprintf(stderr, "pallux: cannot write screenshot %s\n", path.c_str());
      break;
    }
    case KeyStep::Kind::Cmd:
      if (auto active = ActiveWindow()) {
        PostMessage(ToHandle(active->id), WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(step.value), 0), 0);
      }
      break;
    case KeyStep::Kind::Exit:
      Trace("[window] key script: exit\n");
      PostQuitMessage(0);
      break;
  }
  // Every step except wait schedules the next one keyGapMs later.
  player.due = GetTickCount() + sys->options.keyGapMs;
}

}  // namespace

// Returns how many milliseconds until it wants another call: UINT32_MAX when there is no script or
// it has finished, and 1 or 10 while it is waiting on conditions.
uint32_t StepKeyScript(bool queueIdle) {
  System* sys = Sys();
  KeyScriptPlayer* player = sys ? sys->script.get() : nullptr;
  if (!player || player->next >= player->steps.size()) return UINT32_MAX;
  // The signed difference survives tick wraparound: a due time just past the wrap still gives a
  // small positive wait.
  int32_t left = static_cast<int32_t>(player->due - GetTickCount());
  if (left > 0) return static_cast<uint32_t>(left);
  // Keys pressed before any window shows would be lost: the script starts
  // with the first shown window.
  if (!ActiveWindow()) return 10;
  // Keys wait until what the previous step caused has been handled.
  if (!queueIdle) return 1;
  // next advances before Run, so a step runs exactly once however Run's input handling goes.
  const KeyStep step = player->steps[player->next++];
  Run(step, *player);
  return player->next < player->steps.size() ? 1 : UINT32_MAX;
}

}  // namespace detail
}  // namespace pallux
