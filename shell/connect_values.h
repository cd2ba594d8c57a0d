// The current connection values: what the connect dialog leaves behind and
// the live and playback views connect with. Program-wide shell state, used on
// the UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/time.h"

namespace pallux {

// Capacities with the terminator, as the dialog's fields hold them.
inline constexpr size_t CONNECT_FIELD_CHARS = 39;
inline constexpr size_t CONNECT_PATH_CHARS = 79;

enum class ConnectKind { Live, Playback, PlaybackByTime };

enum ServerKind : int { SERVER_QX_DVR = 0, SERVER_QX_VIDEO_SERVER = 1 };

struct ConnectValues {
  std::u16string host;
  std::u16string port;
  std::u16string user;
  std::u16string password;
  std::u16string path = u"\\";  // an emptied path field becomes "\"

  // Set by the main window before the dialog opens.
  ConnectKind kind = ConnectKind::Live;
  // Playback only: which server the user picked.
  int serverKind = SERVER_QX_DVR;
  // Playback by time: year*10000 + month*100 + day, and
  // day*1000000 + hour*10000 + minute*100 + second.
  uint32_t packedDate = 0;
  uint32_t packedTime = 0;
  bool cancelled = false;

  bool IsPlayback() const { return kind != ConnectKind::Live; }
};

// The packed forms above; the day of the time comes from the date.
inline uint32_t PackDate(const SYSTEMTIME& date) {
  return static_cast<uint32_t>(date.wYear) * 10000u + date.wMonth * 100u + date.wDay;
}
inline uint32_t PackTime(const SYSTEMTIME& date, const SYSTEMTIME& time) {
  return static_cast<uint32_t>(date.wDay) * 1000000u + time.wHour * 10000u + time.wMinute * 100u + time.wSecond;
}

}  // namespace pallux
