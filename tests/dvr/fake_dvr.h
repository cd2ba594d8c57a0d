// A scripted DVR on the loopback fake peer: the login exchanges, the user
// commands, and a live stream of given frames and audio blocks, with the
// faults the session must survive (a refused login, a drop after some
// frames or in the middle of one). Every packet the client sends is logged.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/fake_peer.h"

namespace pallux::test {

struct FakeDvrScript {
  bool greeting = false;  // send the 16-byte DVR greeting on accept
  uint32_t greetingSync = 0x11223344;
  uint32_t version = 8330;
  uint32_t multich = 4;
  uint32_t n = 3233;  // 61 x 53
  uint32_t e = 17;
  bool refuseLogin = false;
  uint16_t modules = 0;
  std::string inputNames = "In1,In2,In3";
  std::string outputNames = "Out1,Out2";
  uint32_t cameras = 4;
  uint32_t cameraAudio = 0;
  std::vector<Bytes> frames;      // sent after each video request
  std::vector<Bytes> audioBlocks; // sent before the frames
  uint32_t frameIntervalMs = 40;  // the frames' time stamps step by this
  size_t chunk = 4000;            // data packet size
  int dropAfterFrames = -1;       // close after this many frames (-1 never)
  int dropInFrame = -1;           // close in the middle of this frame
  bool silentAfterLogin = false;  // after the login, read and never answer
  // After the scripted frames, keep sending them again in turn, one every
  // frameIntervalMs, until the client sends a request (as a recorder does).
  bool repeat = false;
  uint8_t status[64] = {};
};

struct FakeDvrLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint32_t> opcodes;  // every request, in order
  Bytes encryptedLogin;           // payload of the encrypted login
  int videoRequests = 0;
  bool closed = false;

  // Waits until `opcode` was requested `count` times.
  bool WaitFor(uint32_t opcode, int count, uint32_t timeoutMs);
  int Count(uint32_t opcode);
};

Bytes Packet(uint32_t opcode, const Bytes& payload);
// Frame time of frame i: 2008-01-31 23:59:00 plus i * interval ms.
Bytes FrameHeader(uint32_t size, uint32_t index, uint32_t intervalMs, uint32_t recording, uint32_t liveMask);

FakePeer::Handler FakeDvr(FakeDvrScript script, std::shared_ptr<FakeDvrLog> log);

}  // namespace pallux::test
