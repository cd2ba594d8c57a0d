// Sending one command packet from the recorder's side, all or nothing.
//
// The recorder bounds every send (a client that stops reading must not hold
// a connection forever), so a send may fail after part of a packet went out.
// Retrying the step from its start would repeat bytes and corrupt the stream
// for a client that resumes; here a failed packet ends the connection instead.
#pragma once

#include <cstdint>
#include <vector>

#include "dvr/cmd_channel.h"

namespace pallux::sim {

// How long one packet may take to leave before the connection is given up.
constexpr uint32_t SEND_TIMEOUT_MS = 10000;

// Writes the packet into channel->sendArea and sends it with one exact-length
// send on channel->socket. False (nothing more may be sent on the
// connection) when the send failed, or when length is 40952 or more or the
// payload is null with a non-zero length (then nothing was sent).
bool SendPacket(CmdChannel& channel, uint32_t opcode, const void* payload, uint32_t length);

// Appends one packet to *wire, for packets that leave together (a frame's
// header and data): one send lets them leave in as few segments as the
// socket allows, without waiting between them. False, with nothing
// appended, for a length of 40952 or more or a null payload with a length.
bool AppendPacket(std::vector<uint8_t>* wire, uint32_t opcode, const void* payload, uint32_t length);
// Sends the bytes with one exact-length send; false when it failed.
bool SendWire(SocketHandle& socket, const std::vector<uint8_t>& wire);

}  // namespace pallux::sim
