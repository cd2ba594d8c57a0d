// A client socket connected to a FakePeer, for the wire-layer tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/socket.h"
#include "platform/time.h"
#include "tests/support/case_name.h"
#include "tests/support/fake_peer.h"

namespace pallux::test {

inline SocketHandle ConnectTo(const FakePeer& peer) {
  SocketHandle s = SocketCreateTcp();
  EXPECT_NE(s, INVALID_SOCKET_HANDLE);
  EXPECT_TRUE(SocketConnect(s, LoopbackAddress(), HostToNet16(peer.Port()), 2000));
  // A test that goes wrong fails instead of hanging.
  SocketSetRecvTimeout(s, 5000);
  return s;
}

struct ScopedSocket {
  SocketHandle s;
  ~ScopedSocket() { SocketClose(s); }
};

}  // namespace pallux::test
