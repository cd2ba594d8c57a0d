/*
 * Frames each packet as two little-endian words (opcode, then length) followed by the payload.
 * SendPacket builds it in the channel's sendArea and sends it at once. AppendPacket adds packets
 * to a vector that SendWire later sends in one call. Both builders apply the same PacketAllowed
 * check before writing anything.
 */
#include "sim/dvr/send_packet.h"

#include <cstring>

#include "dvr/socket_io.h"
#include "util/byte_order.h"

namespace pallux::sim {
namespace {

bool PacketAllowed(const void* payload, uint32_t length) {
  // Rejects a length at or above CMD_MAX_PAYLOAD, and a null payload unless the length is 0.
  return length < CMD_MAX_PAYLOAD && (payload != nullptr || length == 0);
}

// The two header words, then the payload, from `dest` on.
void WritePacket(uint8_t* dest, uint32_t opcode, const void* payload, uint32_t length) {
  WriteLe32(dest, opcode);
  WriteLe32(dest + 4, length);
  // With length 0, a null payload is never touched.
  if (length != 0) std::memcpy(dest + CMD_HEADER_SIZE, payload, length);
}

}  // namespace

bool SendPacket(CmdChannel& channel, uint32_t opcode, const void* payload, uint32_t length) {
  if (!PacketAllowed(payload, length)) return false;
  WritePacket(channel.sendArea, opcode, payload, length);
  const size_t total = CMD_HEADER_SIZE + length;
  // Any short count from SendAll, including a send that timed out partway, counts as failure.
  return SendAll(channel.socket, channel.sendArea, total) == static_cast<long>(total);
}

bool AppendPacket(std::vector<uint8_t>* wire, uint32_t opcode, const void* payload, uint32_t length) {
  if (!PacketAllowed(payload, length)) return false;
  const size_t at = wire->size();
  // The check above runs first, so a rejected packet leaves wire unchanged.
  wire->resize(at + CMD_HEADER_SIZE + length);
  WritePacket(wire->data() + at, opcode, payload, length);
  return true;
}

bool SendWire(SocketHandle& socket, const std::vector<uint8_t>& wire) {
  return SendAll(socket, wire.data(), wire.size()) == static_cast<long>(wire.size());
}

}  // namespace pallux::sim
