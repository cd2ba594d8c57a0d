// The headless backend: the screen stays in memory (tests read it back and
// screenshots are written from it); input comes only from the key script.
#include "platform/window_backend.h"

namespace pallux::detail {

namespace {

class HeadlessBackend final : public Backend {
 public:
  bool Open(int, int, const std::string&, std::string*) override { return true; }
  void Present(const uint8_t*, int, int) override {}
  void Poll(std::vector<InputEvent>*) override {}
  void Raise() override {}
  void SetBusyCursor(bool) override {}
  void KeepAwake() override {}
  bool IsHeadless() const override { return true; }
  // Nothing to poll: the loop sleeps until a message, a timer or the script.
  uint32_t PollIntervalMs() const override { return 1000; }
};

}  // namespace

std::unique_ptr<Backend> CreateHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace pallux::detail
