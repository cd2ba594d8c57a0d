// A simulated DVR on loopback: the main port and the two side-channel ports,
// each with its own accepting thread, and one thread per connection, so that
// several clients may be served at once. pallux-sim runs one; tests run one
// in-process on free ports.
//
// Create() and Stop() are called by the owner's thread; Ports(), State() by
// any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/socket.h"
#include "sim/dvr/dvr_config.h"
#include "sim/dvr/dvr_state.h"
#include "sim/dvr/side_channel.h"

namespace pallux::sim {

struct DvrPorts {
  uint16_t main = 0;
  uint16_t cmd = 0;
  uint16_t data = 0;
};

class DvrServer {
 public:
  // Listens on 127.0.0.1. A main port of 0 picks free ports for all three;
  // side ports of 0 mean main + 1 and main + 2 (or free ports when main is
  // 0). Null with *error set when the configuration is invalid or a port
  // cannot be bound.
  static std::unique_ptr<DvrServer> Create(DvrConfig config, uint16_t mainPort, uint16_t cmdPort, uint16_t dataPort,
                                           std::string* error);
  // Stops and joins everything.
  ~DvrServer();
  DvrServer(const DvrServer&) = delete;
  DvrServer& operator=(const DvrServer&) = delete;

  DvrPorts Ports() const { return ports_; }
  DvrState& State() { return *state_; }
  // Main connections served so far.
  int Connections() const { return connections_.load(); }

  // Closes the ports, ends every connection (a blocked client sees its
  // socket shut down) and joins every thread; bounded by the connections'
  // poll interval. Idempotent.
  void Stop();

 private:
  enum class Port { Main, Cmd, Data };
  struct Worker {
    std::thread thread;
    SocketHandle socket = INVALID_SOCKET_HANDLE;
    std::atomic<bool> done{false};
  };

  explicit DvrServer(DvrConfig config);
  void Accept(Port port, SocketHandle listener);
  void Serve(Port port, SocketHandle s, int number, bool admitted);
  // Joins and closes the workers that have finished.
  void Reap();

  std::unique_ptr<DvrState> state_;
  std::unique_ptr<SideChannel> side_;
  DvrPorts ports_;
  std::atomic<bool> stop_{false};
  SocketHandle listeners_[3] = {INVALID_SOCKET_HANDLE, INVALID_SOCKET_HANDLE, INVALID_SOCKET_HANDLE};
  std::thread acceptors_[3];
  std::mutex workersMutex_;
  std::list<std::unique_ptr<Worker>> workers_;
  std::atomic<int> connections_{0};
  std::atomic<int> activeMain_{0};
  std::atomic<int> activeSide_{0};  // command and data connections of the side channel
};

}  // namespace pallux::sim
