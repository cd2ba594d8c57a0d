/*
 * Plays a scripted recorder on one connection. It reads each 8-byte request head and its payload,
 * logs the opcode, and answers from the script until the client stops sending or a reply fails.
 * Logging happens under the log's mutex and before replying, with a notification each time, so
 * WaitFor and Count see requests even when the fake stays silent. A video request streams audio
 * blocks and frames in chunked packets, and the script's fault options choose where the stream
 * breaks. At the end the connection is closed and the log marked closed.
 */
#include "tests/dvr/fake_dvr.h"

#include <chrono>
#include <cstring>
#include <string>

#include "platform/time.h"

namespace pallux::test {
namespace {

// A word past the end of the buffer reads as 0, so an empty camera request gives camera 0.
uint32_t Word(const Bytes& b, size_t at) {
  uint32_t v = 0;
  if (b.size() >= at + 4) std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Version 8300 and above get 64 entries, older versions 32. The list is count 64-byte names
// followed by count 4-byte flags, so 32 entries take 2176 bytes with the flags from offset 2048.
Bytes CameraList(const FakeDvrScript& s) {
  const uint32_t count = s.version >= 8300 ? 64 : 32;
  Bytes list(count * 68, 0);
  for (uint32_t i = 0; i < s.cameras && i < count; ++i) {
    const std::string name = "Camera " + std::to_string(i + 1);
    std::memcpy(list.data() + 64 * i, name.data(), name.size());
    const uint32_t one = 1;
    std::memcpy(list.data() + 64 * count + 4 * i, &one, 4);
  }
  return list;
}

// An empty frame sends only its header. With drop set, sending stops after the first data chunk.
bool SendFrame(PeerConnection& conn, const FakeDvrScript& s, const Bytes& frame, uint32_t index, bool drop) {
  if (!conn.Send(Packet(41, FrameHeader(static_cast<uint32_t>(frame.size()), index, s.frameIntervalMs, 1, 0xF)))) {
    return false;
  }
  for (size_t at = 0; at < frame.size(); at += s.chunk) {
    const size_t n = std::min(s.chunk, frame.size() - at);
    if (!conn.Send(Packet(41, Bytes(frame.begin() + at, frame.begin() + at + n)))) return false;
    if (drop) return false;  // the connection breaks after the first data packet
  }
  return true;
}

// Each audio block goes out as an opcode-40 length packet followed by its chunks. Frame i is
// withheld when dropAfterFrames equals i, so a value of 2 sends frames 0 and 1 whole and then
// breaks.
bool Stream(PeerConnection& conn, const FakeDvrScript& s) {
  for (const Bytes& block : s.audioBlocks) {
    if (!conn.Send(Packet(40, Le32(static_cast<uint32_t>(block.size()))))) return false;
    for (size_t at = 0; at < block.size(); at += s.chunk) {
      const size_t n = std::min(s.chunk, block.size() - at);
      if (!conn.Send(Packet(40, Bytes(block.begin() + at, block.begin() + at + n)))) return false;
    }
  }
  for (size_t i = 0; i < s.frames.size(); ++i) {
    if (static_cast<int>(i) == s.dropAfterFrames) return false;
    const bool drop = static_cast<int>(i) == s.dropInFrame;
    if (!SendFrame(conn, s, s.frames[i], static_cast<uint32_t>(i), drop) || drop) return false;
  }
  if (s.dropAfterFrames == static_cast<int>(s.frames.size())) return false;
  // With repeat, frames cycle with rising indexes, one per interval. Any byte from the client ends
  // the stream as a success.
  for (uint32_t i = static_cast<uint32_t>(s.frames.size()); s.repeat && !s.frames.empty(); ++i) {
    if (SocketWaitReadable(conn.Handle(), s.frameIntervalMs)) return true;
    if (!SendFrame(conn, s, s.frames[i % s.frames.size()], i, false)) return false;
  }
  return true;
}

}  // namespace

// The predicate counts matching opcodes under the lock. false means the count was not reached
// within timeoutMs.
bool FakeDvrLog::WaitFor(uint32_t opcode, int count, uint32_t timeoutMs) {
  std::unique_lock lock(mutex);
  return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    int n = 0;
    for (uint32_t op : opcodes) n += op == opcode;
    return n >= count;
  });
}

int FakeDvrLog::Count(uint32_t opcode) {
  std::lock_guard lock(mutex);
  int n = 0;
  for (uint32_t op : opcodes) n += op == opcode;
  return n;
}

Bytes Packet(uint32_t opcode, const Bytes& payload) {
  return Cat({Le32(opcode), Le32(static_cast<uint32_t>(payload.size())), payload});
}

// The base time moves forward by index times interval in FILETIME's 100-nanosecond units: index 3
// at 40 ms adds 1,200,000 units, which is 120 ms. The header is 28 bytes: size, the 16-byte time,
// recording and liveMask.
Bytes FrameHeader(uint32_t size, uint32_t index, uint32_t intervalMs, uint32_t recording, uint32_t liveMask) {
  SYSTEMTIME t{2008, 1, 4, 31, 23, 59, 0, 0};
  FILETIME ft{};
  SystemTimeToFileTime(t, &ft);
  uint64_t v = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  v += static_cast<uint64_t>(index) * intervalMs * 10000;
  ft.dwLowDateTime = static_cast<uint32_t>(v);
  ft.dwHighDateTime = static_cast<uint32_t>(v >> 32);
  FileTimeToSystemTime(ft, &t);
  Bytes time(16);
  std::memcpy(time.data(), &t, 16);
  return Cat({Le32(size), time, Le32(recording), Le32(liveMask)});
}

// The handler copies the script and shares the log, so both stay valid for as long as the handler
// runs.
FakePeer::Handler FakeDvr(FakeDvrScript s, std::shared_ptr<FakeDvrLog> log) {
  return [s, log](PeerConnection& conn) {
    if (s.greeting) conn.Send(Cat({Le32(s.greetingSync), Le32(16), Le32(0), Le32(0)}));
    bool loggedIn = false;
    for (;;) {
      const Bytes head = conn.Read(8, 20000);
      if (head.size() < 8) break;
      const uint32_t op = Word(head, 0);
      const uint32_t len = Word(head, 4);
      const Bytes payload = conn.Read(len, 5000);
      {
        std::lock_guard lock(log->mutex);
        log->opcodes.push_back(op);
        if (op == 6) log->encryptedLogin = payload;
        if (op == 36) ++log->videoRequests;
      }
      log->changed.notify_all();
      // Once opcode 37 has been answered, a silent script still logs requests but answers none.
      if (loggedIn && s.silentAfterLogin) continue;
      bool ok = true;
      switch (op) {
        case 0: ok = conn.Send(Packet(s.version, Le32(s.multich))); break;
        case 13: ok = conn.Send(Packet(13, Cat({Le32(s.n), Le32(s.e)}))); break;
        // A refused login is answered with opcode 6 instead of the 255 acknowledgement.
        case 6: ok = conn.Send(Packet(s.refuseLogin ? 6 : 255, {})); break;
        case 15: ok = conn.Send(Packet(15, Le16(s.modules))); break;
        case 16: ok = conn.Send(Packet(16, Le32(3))); break;
        case 17: ok = conn.Send(Packet(17, Le32(2))); break;
        case 18: ok = conn.Send(Packet(18, Text(s.inputNames, true))); break;
        case 19: ok = conn.Send(Packet(19, Text(s.outputNames, true))); break;
        case 37:
          ok = conn.Send(Packet(255, {}));
          loggedIn = true;
          break;
        case 5: ok = conn.Send(Packet(255, CameraList(s))); break;
        case 14: {
          const uint32_t camera = Word(payload, 0);
          ok = conn.Send(Packet(255, Cat({Le32(camera), Le32(0), Le32(camera + 100), Le32(camera + 200),
                                          Le32(s.cameraAudio), Le32(0x1FF), Le32(7)})));
          break;
        }
        case 32: ok = conn.Send(Packet(255, Bytes(s.status, s.status + 64))); break;
        case 36: ok = Stream(conn, s); break;
        default: ok = conn.Send(Packet(255, {})); break;
      }
      if (!ok) break;
    }
    conn.Close();
    {
      std::lock_guard lock(log->mutex);
      log->closed = true;
    }
    log->changed.notify_all();
  };
}

}  // namespace pallux::test
