// Info.ini: maps the protocol names that video servers report to the dome
// protocol files of the same folder.
//
//   Dome Protocol 5=PELCO-D        entry: key of blank-separated words that
//   Dome Protocol Short 5=PD       begins with "D"; its third word (fourth
//   Ini Name 5=Dome_PelcoD         after "Short") is the entry number
//
// The file is read with the dome line rules (dome_file_reader.h).
#pragma once

#include <string>

#include "ptz/dome_protocol.h"

namespace pallux {

// Looks protocolName up in folder/Info.ini. On success returns Loaded and
// sets fileName to the entry's "Ini Name" value followed by ".ini"; otherwise
// returns why and leaves fileName empty. A file name with a "/" is refused,
// so an entry cannot point outside the folder. Any thread; no shared state.
DomeLoadStatus LookUpDomeFile(const std::string& folder, const std::string& protocolName,
                              std::string& fileName);

}  // namespace pallux
