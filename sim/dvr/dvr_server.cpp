/*
 * Runs the simulated recorder's three listening ports. Create validates the config, binds the
 * main, command and data ports, and starts one accept thread per port. Each accepted socket gets a
 * Worker thread that serves it as a DvrConnection or through the shared SideChannel. Workers wait
 * in workers_ under workersMutex_ until Reap or Stop joins and closes them.
 */
#include "sim/dvr/dvr_server.h"

#include "sim/dvr/dvr_connection.h"

namespace pallux::sim {
namespace {

constexpr uint32_t kAcceptPollMs = 200;
// Side-channel connections each client may hold (command and data) and some
// room for clients reconnecting; beyond that a connection is closed at once,
// so a flood of connections cannot pile up threads.
constexpr int kSideConnectionsPerUser = 4;

}  // namespace

DvrServer::DvrServer(DvrConfig config)
    : state_(std::make_unique<DvrState>(std::move(config))), side_(std::make_unique<SideChannel>(*state_, stop_)) {}

std::unique_ptr<DvrServer> DvrServer::Create(DvrConfig config, uint16_t mainPort, uint16_t cmdPort,
                                             uint16_t dataPort, std::string* error) {
  if (!ValidateConfig(config, error)) return nullptr;
  // Side ports are derived only when the main port is set and both side ports are zero. Main 9000
  // gives 9001 and 9002, and 65533 is the highest main port with room for both.
  if (mainPort != 0 && cmdPort == 0 && dataPort == 0) {
    if (mainPort > 65533) {
      *error = "no room for the side ports above " + std::to_string(mainPort);
      return nullptr;
    }
    cmdPort = static_cast<uint16_t>(mainPort + 1);
    dataPort = static_cast<uint16_t>(mainPort + 2);
  }
  std::unique_ptr<DvrServer> server(new DvrServer(std::move(config)));
  const uint16_t wanted[3] = {mainPort, cmdPort, dataPort};
  uint16_t bound[3] = {};
  for (int i = 0; i < 3; ++i) {
    server->listeners_[i] = SocketListen(LoopbackAddress(), wanted[i], &bound[i]);
    if (server->listeners_[i] == INVALID_SOCKET_HANDLE) {
      *error = "cannot listen on port " + std::to_string(wanted[i]);
      return nullptr;  // the destructor closes the ports already bound
    }
  }
  // Set before any accept thread starts, so every greeting reads the bound ports.
  server->ports_ = {bound[0], bound[1], bound[2]};
  const Port kinds[3] = {Port::Main, Port::Cmd, Port::Data};
  for (int i = 0; i < 3; ++i) {
    server->acceptors_[i] = std::thread([s = server.get(), kind = kinds[i], l = server->listeners_[i]] {
      s->Accept(kind, l);
    });
  }
  return server;
}

DvrServer::~DvrServer() { Stop(); }

void DvrServer::Stop() {
  if (stop_.exchange(true)) return;
  side_->Wake();
  // Acceptors are joined before the worker list is taken, so no worker can be added after the
  // swap.
  for (auto& t : acceptors_) {
    if (t.joinable()) t.join();
  }
  for (auto& l : listeners_) {
    if (l != INVALID_SOCKET_HANDLE) SocketClose(l);
    l = INVALID_SOCKET_HANDLE;
  }
  std::list<std::unique_ptr<Worker>> workers;
  {
    std::lock_guard lock(workersMutex_);
    workers.swap(workers_);
    // Wakes clients and workers blocked on these sockets.
    for (auto& w : workers) SocketShutdown(w->socket);
  }
  side_->Wake();
  for (auto& w : workers) {
    w->thread.join();
    SocketClose(w->socket);
  }
}

void DvrServer::Accept(Port port, SocketHandle listener) {
  while (!stop_.load()) {
    Reap();
    const SocketHandle s = SocketAccept(listener, kAcceptPollMs);
    if (s == INVALID_SOCKET_HANDLE) continue;
    auto worker = std::make_unique<Worker>();
    worker->socket = s;
    Worker* w = worker.get();
    int number = 0;
    bool admitted = true;
    if (port == Port::Main) {
      number = ++connections_;
      // Counts before adding. With maxUsers 8, the ninth concurrent client still gets a thread but
      // is not admitted and only sees the too-many-users greeting.
      admitted = activeMain_.fetch_add(1) < state_->Config().maxUsers;
    } else if (activeSide_.fetch_add(1) >= kSideConnectionsPerUser * state_->Config().maxUsers) {
      --activeSide_;
      state_->Log("side channel: too many connections, one closed");
      SocketClose(s);
      continue;
    }
    std::lock_guard lock(workersMutex_);
    // Checked under the lock Stop takes for its swap, so a socket accepted during Stop is closed
    // rather than left in a list nobody joins.
    if (stop_.load()) {
      SocketClose(s);
      --(port == Port::Main ? activeMain_ : activeSide_);
      return;
    }
    worker->thread = std::thread([this, w, port, s, number, admitted] {
      Serve(port, s, number, admitted);
      // done is set last, after the counter is released; Reap joins and closes only workers that
      // show it.
      --(port == Port::Main ? activeMain_ : activeSide_);
      w->done = true;
    });
    workers_.push_back(std::move(worker));
  }
}

void DvrServer::Serve(Port port, SocketHandle s, int number, bool admitted) {
  switch (port) {
    case Port::Main: {
      DvrConnection connection(*state_, stop_, number, ports_.cmd, ports_.data);
      connection.Serve(s, admitted);
      break;
    }
    case Port::Cmd:
      side_->ServeCommand(s);
      break;
    case Port::Data:
      side_->ServeData(s);
      break;
  }
  // Shutdown only; the socket is closed by Reap or Stop after the thread is joined.
  SocketShutdown(s);
}

// Runs on each accept-loop pass. Finished workers are moved out under the lock and joined outside
// it, so no join holds workersMutex_.
void DvrServer::Reap() {
  std::list<std::unique_ptr<Worker>> finished;
  {
    std::lock_guard lock(workersMutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      if ((*it)->done.load()) {
        finished.push_back(std::move(*it));
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& w : finished) {
    w->thread.join();
    SocketClose(w->socket);
  }
}

}  // namespace pallux::sim
