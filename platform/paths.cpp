/*
 * Decides where the program's files live on this machine. A process-wide override folder is held
 * in a function-local static. When it is set, ConfigDir, SnapshotRoot and RuntimeDir all return
 * it, and DomeProtocolDir looks for its PTZSetup_New first. Otherwise the XDG variables are used,
 * falling back to HOME and then to "/tmp". ConfigDir also creates its folder with owner-only
 * permissions when it is missing.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pallux {
namespace {

namespace fs = std::filesystem;

// Initialised on first use, so it can be read before SetDataDir is called; empty means no
// override.
std::string& DataDir() {
  static std::string dir;
  return dir;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // An unset variable and one set to "" both give the fallback; for example HOME="" leads Home to
  // "/tmp".
  return v && *v ? std::string(v) : fallback;
}

std::string Home() { return EnvOr("HOME", "/tmp"); }

std::string Join(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

}  // namespace

void SetDataDir(const std::string& dir) { DataDir() = dir; }
const std::string& GetDataDir() { return DataDir(); }

bool MakeDirectories(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Success is judged by the final check, so a folder that already existed counts as created.
  return fs::is_directory(dir, ec);
}

std::string ConfigDir() {
  std::string dir = !DataDir().empty() ? DataDir() : Join(EnvOr("XDG_CONFIG_HOME", Join(Home(), ".config")), "pallux");
  std::error_code ec;
  // Permissions are replaced only when this call created the folder; a folder that already existed
  // keeps its mode.
  if (!fs::is_directory(dir, ec) && MakeDirectories(dir)) {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  return dir;
}

std::string HistoryFilePath(const std::string& fileName) { return Join(ConfigDir(), fileName); }

std::string SnapshotRoot() {
  if (!DataDir().empty()) return DataDir();
  return Join(EnvOr("XDG_PICTURES_DIR", Join(Home(), "Pictures")), "pallux");
}

std::string ProgramDir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the current folder "." is returned.
  return ec ? std::string(".") : self.parent_path().string();
}

std::string DomeProtocolDir() {
  std::error_code ec;
  if (!DataDir().empty()) {
    const std::string own = Join(DataDir(), "PTZSetup_New");
    if (fs::is_directory(own, ec)) return own;
  }
  const std::string beside = Join(ProgramDir(), "PTZSetup_New");
  if (fs::is_directory(beside, ec)) return beside;
#ifdef PALLUX_DATA_DIR
  return Join(PALLUX_DATA_DIR, "PTZSetup_New");
#else
  return beside;
#endif
}

std::string RuntimeDir() {
  if (!DataDir().empty()) return DataDir();
  return EnvOr("XDG_RUNTIME_DIR", "/tmp");
}

}  // namespace pallux
