// What a backend of the window layer provides: a place to show the composed
// screen and a source of input. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_internal.h"

namespace pallux::detail {

class Backend {
 public:
  virtual ~Backend() = default;
  // False with a reason when the backend cannot start.
  virtual bool Open(int width, int height, const std::string& title, std::string* error) = 0;
  // Shows the screen: BGR triples, top row first, width * 3 bytes a row.
  virtual void Present(const uint8_t* bgr, int width, int height) = 0;
  // Appends the input that arrived since the last call.
  virtual void Poll(std::vector<InputEvent>* events) = 0;
  // Raises the desktop window above the others.
  virtual void Raise() = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  virtual void KeepAwake() = 0;
  virtual bool IsHeadless() const = 0;
  // Longest wait of the loop between two polls of the backend's input.
  virtual uint32_t PollIntervalMs() const = 0;
};

std::unique_ptr<Backend> CreateHeadlessBackend();
// nullptr when the program was built without SDL2.
std::unique_ptr<Backend> CreateSdlBackend();

}  // namespace pallux::detail
