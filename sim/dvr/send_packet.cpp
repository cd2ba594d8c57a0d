#include "sim/dvr/send_packet.h"

#include <cstring>

#include "dvr/socket_io.h"

namespace pallux::sim {

bool SendPacket(CmdChannel& channel, uint32_t opcode, const void* payload, uint32_t length) {
  if (length >= CMD_MAX_PAYLOAD || (payload == nullptr && length != 0)) return false;
  uint8_t* area = channel.sendArea;
  for (int i = 0; i < 4; ++i) {
    area[i] = static_cast<uint8_t>(opcode >> (8 * i));
    area[4 + i] = static_cast<uint8_t>(length >> (8 * i));
  }
  if (length != 0) std::memcpy(area + CMD_HEADER_SIZE, payload, length);
  const size_t total = CMD_HEADER_SIZE + length;
  return SendAll(channel.socket, area, total) == static_cast<long>(total);
}

bool AppendPacket(std::vector<uint8_t>* wire, uint32_t opcode, const void* payload, uint32_t length) {
  if (length >= CMD_MAX_PAYLOAD || (payload == nullptr && length != 0)) return false;
  for (uint32_t word : {opcode, length}) {
    for (int i = 0; i < 4; ++i) wire->push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  const auto* bytes = static_cast<const uint8_t*>(payload);
  if (length != 0) wire->insert(wire->end(), bytes, bytes + length);
  return true;
}

bool SendWire(SocketHandle& socket, const std::vector<uint8_t>& wire) {
  return SendAll(socket, wire.data(), wire.size()) == static_cast<long>(wire.size());
}

}  // namespace pallux::sim
