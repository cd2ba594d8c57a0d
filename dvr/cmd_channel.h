// The DVR command packet and the channel that carries one session's command
// traffic on the main connection.
//
// Packet: u32 opcode, u32 length, then `length` payload bytes; both words
// little-endian, no magic, no checksum. Payloads are shorter than 40952
// bytes, so a whole packet fits one 40960-byte area.
//
// A CmdChannel belongs to one live session and is used only by its client
// thread; other threads hand commands over through the session instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/socket.h"

namespace pallux {

constexpr uint32_t CMD_HEADER_SIZE = 8;
constexpr uint32_t CMD_MAX_PAYLOAD = 40952;  // lengths from here on are refused
constexpr uint32_t CMD_AREA_SIZE = CMD_MAX_PAYLOAD + CMD_HEADER_SIZE;
constexpr uint32_t RESPOND_ACK = 0xFF;

// Steps of the send and receive machines.
enum CmdStep : uint32_t {
  CMD_STEP_OPCODE = 0,
  CMD_STEP_LENGTH = 1,
  CMD_STEP_PAYLOAD = 2,
  CMD_STEP_COMPLETE = 3,
  CMD_STEP_ABORTED = 4,
  CMD_STEP_BAD_LENGTH = 5,
};

struct CmdProgress {
  uint32_t done = 0;      // bytes of the current packet already moved
  uint32_t due = 0;       // bytes still to move in the current step
  uint32_t failures = 0;  // consecutive failed attempts
  uint32_t step = CMD_STEP_OPCODE;
};

struct CmdChannel {
  // Laid out as a packet: opcode, length, payload.
  alignas(4) uint8_t sendArea[CMD_AREA_SIZE] = {};
  CmdProgress send;
  // Laid out as a packet; the byte behind a received payload is always 0, so
  // a text payload reads as a NUL-terminated string.
  alignas(4) uint8_t recvArea[CMD_AREA_SIZE] = {};
  CmdProgress recv;
  SocketHandle socket = INVALID_SOCKET_HANDLE;

  uint32_t RecvOpcode() const;
  uint32_t RecvLength() const;
  const uint8_t* RecvPayload() const { return recvArea + CMD_HEADER_SIZE; }
  uint8_t* SendPayload() { return sendArea + CMD_HEADER_SIZE; }
};

// Sends one packet on channel->socket. 1 when all of it went out; 0 for a
// missing channel, a null payload with a non-zero length, a length of 40952 or
// more (refused before a byte is sent), or a send that failed four times in a
// row. `payload` may already lie in the send area's payload.
int PackSendCmd(CmdChannel* channel, uint32_t opcode, uint32_t length, const void* payload);

// Receives one packet into the receive area. 1 when a whole packet is there;
// 0 when the peer closed or failed, or announced 40952 bytes or more (its
// payload is then not read). The opcode reads 0xFFFFFFFF when none arrived.
int RecvCmdPkt(CmdChannel* channel);

// One step of each machine; used by the two operations above.
int SendStep(CmdChannel* channel);
int RecvStep(CmdChannel* channel);

}  // namespace pallux
