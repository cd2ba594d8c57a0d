/*
 * Gives tests a scripted peer on a loopback socket, plus helpers that build and print wire bytes.
 * FakePeer's constructor opens the listener and starts one thread that runs Serve. Serve accepts
 * connections one at a time, wraps each in a PeerConnection and runs the test's handler on it.
 * Every read the handler makes is appended under mutex_ to received_, which Received copies out.
 * The atomics stop_, done_, accepted_ and current_ are shared between that thread and the test
 * thread, which uses them to poll, wait and shut down.
 */
#include "tests/support/fake_peer.h"

#include <cstdio>

#include "platform/time.h"

namespace pallux::test {

// Lowest byte first: Le32(0x11223344) gives 44 33 22 11.
Bytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Bytes Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

Bytes Text(const std::string& s, bool withNul) {
  Bytes b(s.begin(), s.end());
  if (withNul) b.push_back(0);
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Sixteen bytes a row, each row led by its offset in eight hex digits. Only the first maxBytes are
// shown, followed by a line giving the full count. Empty input skips the loop and yields "(no
// bytes)".
std::string HexDump(const Bytes& bytes, size_t maxBytes) {
  std::string out;
  const size_t n = bytes.size() < maxBytes ? bytes.size() : maxBytes;
  char line[100];
  for (size_t row = 0; row < n; row += 16) {
    int at = std::snprintf(line, sizeof line, "%08zx ", row);
    std::string ascii;
    for (size_t i = row; i < row + 16; ++i) {
      if (i < n) {
        at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), " %02x", bytes[i]);
        ascii += bytes[i] >= 32 && bytes[i] < 127 ? static_cast<char>(bytes[i]) : '.';
      } else {
        // Three spaces for each missing byte keep the ASCII column of a short last row lined up
        // with the rows above.
        at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), "   ");
      }
    }
    out += std::string(line) + "  |" + ascii + "|\n";
  }
  if (n < bytes.size()) out += "... (" + std::to_string(bytes.size()) + " bytes in all)\n";
  if (bytes.empty()) out = "(no bytes)\n";
  return out;
}

PeerConnection::PeerConnection(SocketHandle s, int index, std::function<void(const Bytes&)> record)
    : socket_(s), index_(index), record_(std::move(record)) {}

PeerConnection::~PeerConnection() { Close(); }

// timeoutMs bounds the whole read, not each recv. Each wait gets only the time still left, and
// each recv asks for no more than the bytes still missing, so bytes meant for a later Read are not
// taken. What was read is recorded even when the read comes up short.
Bytes PeerConnection::Read(size_t n, uint32_t timeoutMs) {
  Bytes out;
  const uint32_t start = GetTickCount();
  while (out.size() < n && socket_ != INVALID_SOCKET_HANDLE) {
    const uint32_t spent = TicksSince(start);
    if (spent >= timeoutMs || !SocketWaitReadable(socket_, timeoutMs - spent)) break;
    uint8_t buf[65536];
    const size_t want = n - out.size() < sizeof buf ? n - out.size() : sizeof buf;
    const long got = SocketRecv(socket_, buf, want);
    if (got <= 0) break;
    out.insert(out.end(), buf, buf + got);
  }
  record_(out);
  return out;
}

// Ends when a wait of quietMs sees nothing, when the client closes, or on an error, so the call
// takes at least quietMs.
Bytes PeerConnection::ReadUntilQuiet(uint32_t quietMs) {
  Bytes out;
  while (socket_ != INVALID_SOCKET_HANDLE && SocketWaitReadable(socket_, quietMs)) {
    uint8_t buf[65536];
    const long got = SocketRecv(socket_, buf, sizeof buf);
    if (got <= 0) break;
    out.insert(out.end(), buf, buf + got);
  }
  record_(out);
  return out;
}

// Readable with recv giving zero or an error means the client closed. If a data byte was pending,
// recv consumes it and the result is false.
bool PeerConnection::WaitClosed(uint32_t timeoutMs) {
  if (socket_ == INVALID_SOCKET_HANDLE || !SocketWaitReadable(socket_, timeoutMs)) return false;
  uint8_t b;
  return SocketRecv(socket_, &b, 1) <= 0;
}

// Loops over partial sends until every byte is out; false as soon as one send moves nothing.
bool PeerConnection::Send(const Bytes& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const long n = SocketSend(socket_, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void PeerConnection::ShutdownWrite() {
  if (socket_ != INVALID_SOCKET_HANDLE) SocketShutdown(socket_);
}

void PeerConnection::Close() {
  if (socket_ != INVALID_SOCKET_HANDLE) SocketClose(socket_);
  socket_ = INVALID_SOCKET_HANDLE;
}

FakePeer::FakePeer(Handler handler, int connections) {
  listener_ = SocketListen(LoopbackAddress(), 0, &port_);
  thread_ = std::thread([this, h = std::move(handler), connections] { Serve(h, connections); });
}

// stop_ is set first, so Serve's accept loop ends within one 50 ms slice. The connection still
// being served is shut down before the join. The listener is closed only after the thread that
// accepts on it has ended.
FakePeer::~FakePeer() {
  stop_ = true;
  const SocketHandle c = current_.load();
  if (c != INVALID_SOCKET_HANDLE) SocketShutdown(c);
  if (thread_.joinable()) thread_.join();
  SocketClose(listener_);
}

// current_ exposes the open socket to the destructor while a handler runs. conn closes that socket
// when it goes out of scope at the end of each turn. done_ is set whether all connections were
// served or a stop cut the loop short.
void FakePeer::Serve(Handler handler, int connections) {
  for (int i = 0; i < connections && !stop_; ++i) {
    SocketHandle s = INVALID_SOCKET_HANDLE;
    // Poll in short slices so that the destructor is never kept waiting.
    while (!stop_ && s == INVALID_SOCKET_HANDLE) s = SocketAccept(listener_, 50);
    if (s == INVALID_SOCKET_HANDLE) break;
    ++accepted_;
    current_ = s;
    PeerConnection conn(s, i, [this](const Bytes& b) {
      std::lock_guard lock(mutex_);
      received_.insert(received_.end(), b.begin(), b.end());
    });
    handler(conn);
    current_ = INVALID_SOCKET_HANDLE;
  }
  done_ = true;
}

Bytes FakePeer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

// Polls done_ every 5 ms instead of joining, so the thread keeps running after a timeout.
bool FakePeer::WaitDone(uint32_t timeoutMs) {
  const uint32_t start = GetTickCount();
  while (!done_) {
    if (TicksSince(start) >= timeoutMs) return false;
    Sleep(5);
  }
  return true;
}

}  // namespace pallux::test
