// The current drive and directories, and the making of full paths.
#include "platform/windows/disk_drives.h"

#include <vector>

#include "platform/windows/disk_host_calls.h"

namespace {

constexpr int kDrives = 26;

char currentDrive = 'C';
std::string directories[kDrives];  // "" until learnt

int IndexOf(char drive) {
  return drive - 'A';
}

std::string RootOf(char drive) {
  return std::string(1, drive) + ":\\";
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The names of a directory part of a full path, after its "X:\".
std::vector<std::string> NamesOf(const std::string& full) {
  std::vector<std::string> names;
  std::string name;
  for (size_t i = 3; i <= full.size(); ++i) {
    if (i == full.size() || full[i] == '\\') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name.push_back(full[i]);
    }
  }
  return names;
}

// Applies one name of a DOS path to the names reached so far. A name ending in a dot or a blank
// is none: the system would drop them and reach another entry than the name says.
DosCode Step(const std::string& name, std::vector<std::string>* names) {
  if (name.empty() || name == ".") return kSuccess;
  if (name == "..") {
    if (names->empty()) return kPathNotFound;
    names->pop_back();
    return kSuccess;
  }
  if (name.back() == '.' || name.back() == ' ') return kPathNotFound;
  names->push_back(name);
  return kSuccess;
}

// The full path of these names below the drive's root.
std::string PathOf(char drive, const std::vector<std::string>& names) {
  std::string path = RootOf(drive);
  for (const std::string& name : names) path += name + "\\";
  if (path.size() > 3) path.pop_back();
  return path;
}

}  // namespace

bool StartDrives() {
  std::string path;
  if (!HostCurrentDirectory(&path)) return false;
  currentDrive = UpperCase(path[0]);
  if (currentDrive < 'A' || currentDrive > 'Z') return false;
  SetDriveDirectory(currentDrive, path);
  return true;
}

char CurrentDrive() {
  return currentDrive;
}

bool DriveExists(char drive) {
  drive = UpperCase(drive);
  return drive >= 'A' && drive <= 'Z' && (HostDrives() >> IndexOf(drive) & 1) != 0;
}

void SelectDrive(char drive) {
  currentDrive = UpperCase(drive);
}

const std::string& DriveDirectory(char drive) {
  std::string& directory = directories[IndexOf(drive)];
  if (directory.empty()) {
    std::string learnt;
    const bool known = HostDriveDirectory(drive, &learnt) && learnt.size() >= 3 &&
                       UpperCase(learnt[0]) == drive && learnt[1] == ':' && learnt[2] == '\\';
    SetDriveDirectory(drive, known ? learnt : RootOf(drive));
  }
  return directory;
}

void SetDriveDirectory(char drive, const std::string& path) {
  directories[IndexOf(drive)] = PathOf(drive, NamesOf(path));
}

DosCode FullPathOf(Text dosPath, FullPath* full) {
  uint16_t at = 0;
  full->drive = currentDrive;
  if (dosPath.length >= 2 && dosPath.bytes[1] == ':') {
    if (!DriveExists(dosPath.bytes[0])) return kInvalidDrive;
    full->drive = UpperCase(dosPath.bytes[0]);
    at = 2;
  }
  std::vector<std::string> names;
  if (at == dosPath.length || !IsSeparator(dosPath.bytes[at]))
    names = NamesOf(DriveDirectory(full->drive));
  std::string name;
  for (; at <= dosPath.length; ++at) {
    if (at < dosPath.length && dosPath.bytes[at] == '\0') return kPathNotFound;
    if (at == dosPath.length || IsSeparator(dosPath.bytes[at])) {
      if (Step(name, &names) != kSuccess) return kPathNotFound;
      name.clear();
    } else {
      name.push_back(UpperCase(dosPath.bytes[at]));
    }
  }
  full->path = PathOf(full->drive, names);
  return kSuccess;
}
