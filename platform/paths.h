// Where the system keeps its files on this machine.
//
//  history files   $XDG_CONFIG_HOME/pallux/ (default ~/.config/pallux/)
//  snapshots       $XDG_PICTURES_DIR/pallux/<site> (default ~/Pictures/pallux/)
//  dome files      PTZSetup_New beside the program, else the installed data folder
//
// `--data-dir DIR` stands for all three: DIR/<history file>, DIR/<site>/, and
// DIR/PTZSetup_New when that folder exists. Set once at start-up, before any
// other thread runs; read from any thread afterwards.
#pragma once

#include <string>

namespace pallux {

void SetDataDir(const std::string& dir);  // "" clears it
const std::string& GetDataDir();

// Folder of the three history files, created (mode 0700) when missing.
std::string ConfigDir();
// Full path of one history file ("LoginInfo.ini", ...).
std::string HistoryFilePath(const std::string& fileName);
// Root folder of the snapshot folders (sites are created below it).
std::string SnapshotRoot();
// Folder holding Info.ini and the dome protocol files.
std::string DomeProtocolDir();
// Folder of the running program.
std::string ProgramDir();
// Folder for the single-instance lock and socket: the data dir when one is
// set, else $XDG_RUNTIME_DIR, else /tmp.
std::string RuntimeDir();

// Creates a folder and its parents; true when it exists afterwards.
bool MakeDirectories(const std::string& dir);

}  // namespace pallux
