#include "dvr/cmd_channel.h"

#include <cstring>

#include "dvr/socket_io.h"
#include "util/byte_order.h"

namespace pallux {
namespace {

constexpr uint32_t kMaxSendAttempts = 4;

void Reset(CmdProgress& p) {
  p.step = CMD_STEP_OPCODE;
  p.failures = 0;
  p.done = 0;
}

// The steps that end an exchange, the same both ways: a complete packet
// gives 1 and an aborted or oversize one 0, each starting over; an unknown
// step gives 0.
int EndStep(CmdProgress& p) {
  switch (p.step) {
    case CMD_STEP_COMPLETE:
      Reset(p);
      return 1;
    case CMD_STEP_ABORTED:
    case CMD_STEP_BAD_LENGTH:
      Reset(p);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

uint32_t CmdChannel::RecvOpcode() const { return ReadLe32(recvArea); }
uint32_t CmdChannel::RecvLength() const { return ReadLe32(recvArea + 4); }

// Sends the send area from `done` up to `end`, one send call at a time, so
// that a retry after a failure never repeats bytes that already went out.
// False after four failures in a row.
bool SendUpTo(CmdChannel* channel, uint32_t end) {
  CmdProgress& p = channel->send;
  while (p.done < end) {
    if (p.failures >= kMaxSendAttempts) return false;
    p.due = end - p.done;
    const long n = SocketSend(channel->socket, channel->sendArea + p.done, p.due);
    if (n > 0) {
      p.done += static_cast<uint32_t>(n);
      p.failures = 0;
    } else {
      ++p.failures;
    }
  }
  p.due = 0;
  return true;
}

int SendStep(CmdChannel* channel) {
  CmdProgress& p = channel->send;
  const uint32_t length = ReadLe32(channel->sendArea + 4);
  p.failures = 0;
  switch (p.step) {
    case CMD_STEP_OPCODE:
      p.done = 0;
      if (!SendUpTo(channel, 4)) return 0;
      p.step = CMD_STEP_LENGTH;
      return 1;
    case CMD_STEP_LENGTH:
    case CMD_STEP_PAYLOAD:
      if (length >= CMD_MAX_PAYLOAD) {
        p.step = CMD_STEP_BAD_LENGTH;
        return 1;
      }
      if (p.step == CMD_STEP_LENGTH) {
        if (!SendUpTo(channel, CMD_HEADER_SIZE)) return 0;
        p.step = CMD_STEP_PAYLOAD;
      } else {
        if (!SendUpTo(channel, CMD_HEADER_SIZE + length)) return 0;
        p.step = CMD_STEP_COMPLETE;
      }
      return 1;
    default:
      return EndStep(p);
  }
}

int PackSendCmd(CmdChannel* channel, uint32_t opcode, uint32_t length, const void* payload) {
  if (!channel || (!payload && length != 0)) return 0;
  // An oversize packet is refused before its opcode goes out: a lone opcode
  // word would leave the peer reading the next packet as this one's length.
  if (length >= CMD_MAX_PAYLOAD) return 0;
  channel->send.done = 0;
  channel->send.step = CMD_STEP_OPCODE;
  WriteLe32(channel->sendArea, opcode);
  WriteLe32(channel->sendArea + 4, length);
  if (length != 0 && payload != channel->SendPayload()) {
    std::memmove(channel->SendPayload(), payload, length);
  }
  while (channel->send.step != CMD_STEP_COMPLETE) {
    if (!SendStep(channel)) return 0;
  }
  return 1;
}

int RecvStep(CmdChannel* channel) {
  CmdProgress& p = channel->recv;
  uint8_t* area = channel->recvArea;
  p.failures = 0;
  for (;;) {
    if (p.failures != 0) return 0;  // receiving is never retried
    switch (p.step) {
      case CMD_STEP_OPCODE:
        p.done = 0;
        p.due = 4;
        // Received aside, so that a half-arrived opcode never shows as a reply.
        if (uint8_t opcode[4]; RecvAll(channel->socket, opcode, 4) == 4) {
          std::memcpy(area, opcode, 4);
          p.done = 4;
          p.step = CMD_STEP_LENGTH;
          return 1;
        }
        ++p.failures;
        break;
      case CMD_STEP_LENGTH:
        p.due = 4;
        if (RecvAll(channel->socket, area + 4, 4) == 4) {
          p.due = ReadLe32(area + 4);
          if (p.due < CMD_MAX_PAYLOAD) {
            p.done += 4;
            p.step = CMD_STEP_PAYLOAD;
          } else {
            p.step = CMD_STEP_BAD_LENGTH;
          }
          return 1;
        }
        ++p.failures;
        break;
      case CMD_STEP_PAYLOAD: {
        p.due = ReadLe32(area + 4);
        if (p.due >= CMD_MAX_PAYLOAD) {
          p.step = CMD_STEP_BAD_LENGTH;
          return 1;
        }
        // `done` counts the 8 header bytes too; a payload always ends inside the area.
        bool failed = false;
        while (p.due != 0) {
          if (p.done + p.due > CMD_AREA_SIZE - 1 || RecvAll(channel->socket, area + p.done, p.due) <= 0) {
            failed = true;
            break;
          }
          p.done += p.due;
          p.due = 0;
        }
        if (failed) {
          ++p.failures;
          break;
        }
        area[p.done] = 0;
        p.step = CMD_STEP_COMPLETE;
        return 1;
      }
      default:
        return EndStep(p);
    }
  }
}

int RecvCmdPkt(CmdChannel* channel) {
  if (!channel) return 0;
  WriteLe32(channel->recvArea, 0xFFFFFFFFu);
  for (;;) {
    if (channel->recv.step == CMD_STEP_COMPLETE) {
      channel->recv.step = CMD_STEP_OPCODE;
      return 1;
    }
    if (!RecvStep(channel)) return 0;
  }
}

}  // namespace pallux
