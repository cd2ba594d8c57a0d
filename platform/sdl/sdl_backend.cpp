// The SDL2 backend: a resizable desktop window showing the logical screen
// scaled (letter-boxed), keyboard and mouse turned into the layer's input.
#include <SDL.h>

#include <algorithm>

#include "platform/trace.h"
#include "platform/window_backend.h"

namespace pallux::detail {

namespace {

// Unmapped keys give 0, which Poll drops. The number row and the keypad both give ASCII digits,
// and letters give capitals, so SDLK_c becomes 'C'. Keypad 0 is checked on its own because it is
// not in the KP_1 to KP_9 run.
UINT KeyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_F1: return VK_F1;
    case SDLK_F2: return VK_F2;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return ' ';
    default: break;
  }
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<UINT>('0' + (code - SDLK_0));
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9) return static_cast<UINT>('1' + (code - SDLK_KP_1));
  if (code == SDLK_KP_0) return '0';
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<UINT>('A' + (code - SDLK_a));
  return 0;
}

// Keys that type a character SDL does not report as text.
char16_t ControlCharOf(UINT key) {
  // The key code itself is used as the character, so these three keys also produce Char events,
  // since SDL's text input does not report them.
  return key == VK_BACK || key == VK_RETURN || key == VK_ESCAPE ? static_cast<char16_t>(key) : 0;
}

// UTF-8 text input to UTF-16 code units (characters beyond the BMP are dropped).
void AppendText(const char* utf8, std::vector<InputEvent>* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t cp = 0;
    int extra = 0;
    // Example: "é" is C3 A9; C3 & 0xE0 is 0xC0, giving cp 0x03 and one extra byte, then (0x03 <<
    // 6) | 0x29 gives 0xE9.
    if (*p < 0x80) {
      cp = *p;
    } else if ((*p & 0xE0) == 0xC0) {
      cp = *p & 0x1F, extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      cp = *p & 0x0F, extra = 2;
    } else {
      // Four-byte leads and stray continuation bytes start from an out-of-range value, so the
      // result is dropped while up to three continuation bytes are still consumed.
      cp = 0xFFFFFFFF, extra = 3;
    }
    ++p;
    // The loop stops at the first byte that is not a continuation, so a truncated sequence does
    // not swallow the next character or the terminating zero.
    for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) cp = (cp << 6) | (*p & 0x3F);
    // Only code points from 32 up to below 0xD800 become Char events; control characters and
    // everything from 0xD800 upward are discarded.
    if (cp >= 32 && cp < 0xD800) {
      InputEvent e;
      e.kind = InputEvent::Kind::Char;
      e.ch = static_cast<char16_t>(cp);
      out->push_back(e);
    }
  }
}

// Draws frames through a renderer fixed at the logical size, which letter-boxes a streaming BGR24
// texture. Present uploads each frame, and Show redraws the last one whenever the window asks.
class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override {
    if (cursor_) SDL_FreeCursor(cursor_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // The video subsystem is quit only when Open started it, keeping SDL's init count balanced.
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(int width, int height, const std::string& title, std::string* error) override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (error) *error = std::string("cannot open a window (") + SDL_GetError() + "); try --headless";
      return false;
    }
    // Set straight away so the destructor quits the subsystem even when a later step of Open
    // fails.
    initialised_ = true;
    // The window starts at the logical size, or smaller to fit the desktop.
    int shownW = width, shownH = height;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) {
      // The window never starts larger than the logical size. For example, 1600x1200 on a
      // 1920x1080 desktop gives min(1, 1.08, 0.81) = 0.81, so the window opens at 1296x972.
      double fit = std::min({1.0, mode.w * 0.9 / width, mode.h * 0.9 / height});
      shownW = std::max(1, static_cast<int>(width * fit));
      shownH = std::max(1, static_cast<int>(height * fit));
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shownW, shownH,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_) {
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
      // The logical size makes the renderer letter-box the picture and map mouse positions back to
      // logical coordinates.
      SDL_RenderSetLogicalSize(renderer_, width, height);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    // One check covers the window, the renderer and the texture, since each is created only when
    // the one before it exists.
    if (!texture_) {
      if (error) *error = std::string("cannot set up the window (") + SDL_GetError() + ")";
      return false;
    }
    width_ = width;
    height_ = height;
    // Text input must be on for SDL_TEXTINPUT events to arrive.
    SDL_StartTextInput();
    return true;
  }

  void Present(const uint8_t* bgr, int width, int height) override {
    // A frame whose size differs from the one given to Open is ignored.
    if (width != width_ || height != height_) return;
    SDL_UpdateTexture(texture_, nullptr, bgr, width * 3);
    Show();
  }

  void Poll(std::vector<InputEvent>* events) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      InputEvent in;
      switch (e.type) {
        case SDL_QUIT:
          in.kind = InputEvent::Kind::CloseRequest;
          events->push_back(in);
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          in.key = KeyOf(e.key.keysym.sym);
          // Keys with no mapping give no event at all.
          if (in.key == 0) break;
          in.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
          events->push_back(in);
          // The extra Char event follows only a key press, never a release.
          if (e.type == SDL_KEYDOWN && ControlCharOf(in.key)) {
            InputEvent ch;
            ch.kind = InputEvent::Kind::Char;
            ch.ch = ControlCharOf(in.key);
            events->push_back(ch);
          }
          break;
        case SDL_TEXTINPUT: AppendText(e.text.text, events); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.button != SDL_BUTTON_LEFT) break;
          in.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
          in.x = e.button.x;  // logical coordinates: the renderer scales them
          in.y = e.button.y;
          // Clicks outside the logical area, such as in the letter-box bars, are dropped.
          if (in.x >= 0 && in.y >= 0 && in.x < width_ && in.y < height_) events->push_back(in);
          break;
        case SDL_MOUSEWHEEL:
          // Purely horizontal wheel motion is ignored; the sign of the vertical step is passed on.
          if (e.wheel.y == 0) break;
          in.kind = InputEvent::Kind::MouseWheel;
          in.y = e.wheel.y;
          events->push_back(in);
          break;
        case SDL_WINDOWEVENT:
          // Exposure and resizing redraw the last uploaded texture without waiting for a new
          // frame.
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Show();
          break;
        default: break;
      }
    }
  }

  void Raise() override {
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
  }

  void SetBusyCursor(bool busy) override {
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = SDL_CreateSystemCursor(busy ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
    if (cursor_) SDL_SetCursor(cursor_);
  }

  void KeepAwake() override { SDL_DisableScreenSaver(); }
  bool IsHeadless() const override { return false; }
  // The caller polls for input every 10 ms.
  uint32_t PollIntervalMs() const override { return 10; }

 private:
  void Show() {
    // Clearing to black paints the letter-box bars around the scaled picture.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  bool initialised_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace pallux::detail
