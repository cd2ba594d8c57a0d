// A scripted peer on a loopback socket, for tests of anything that talks to
// a server. It listens on 127.0.0.1 with a free port, accepts connections
// one after another on its own thread and runs the test's handler on each;
// every wait is bounded, and the destructor stops and joins it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"

namespace pallux::test {

using Bytes = std::vector<uint8_t>;

// Little-endian words and byte strings for building wire images.
Bytes Le32(uint32_t v);
Bytes Le16(uint16_t v);
Bytes Text(const std::string& s, bool withNul = false);
Bytes Cat(std::initializer_list<Bytes> parts);
// "00000000  ff 01 ..  |..|" lines, for assertion messages.
std::string HexDump(const Bytes& bytes, size_t maxBytes = 256);

// One accepted connection, as the handler sees it.
class PeerConnection {
 public:
  PeerConnection(SocketHandle s, int index, std::function<void(const Bytes&)> record);
  ~PeerConnection();

  // Exactly n bytes, or fewer when the client closed or timeoutMs passed.
  Bytes Read(size_t n, uint32_t timeoutMs = 5000);
  // Reads until nothing arrives for quietMs (or the client closes).
  Bytes ReadUntilQuiet(uint32_t quietMs);
  // True when the client closed its side within timeoutMs (no data pending).
  bool WaitClosed(uint32_t timeoutMs);
  bool Send(const Bytes& bytes);
  void ShutdownWrite();
  void Close();
  int Index() const { return index_; }
  SocketHandle Handle() const { return socket_; }

 private:
  SocketHandle socket_;
  int index_;
  std::function<void(const Bytes&)> record_;
};

class FakePeer {
 public:
  using Handler = std::function<void(PeerConnection&)>;

  // Serves up to `connections` connections in turn, each with `handler`.
  explicit FakePeer(Handler handler, int connections = 1);
  ~FakePeer();
  FakePeer(const FakePeer&) = delete;
  FakePeer& operator=(const FakePeer&) = delete;

  uint16_t Port() const { return port_; }
  // Every byte any handler read, in order.
  Bytes Received() const;
  // True when every handler has returned within timeoutMs.
  bool WaitDone(uint32_t timeoutMs);
  int Accepted() const { return accepted_.load(); }

 private:
  void Serve(Handler handler, int connections);

  SocketHandle listener_ = INVALID_SOCKET_HANDLE;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<int> accepted_{0};
  std::atomic<SocketHandle> current_{INVALID_SOCKET_HANDLE};
  mutable std::mutex mutex_;
  Bytes received_;
  std::thread thread_;
};

}  // namespace pallux::test
