// A DOS path turned into the host entry it names. Each name is taken exactly when the host has
// it so, else its first case-insensitive match in byte order, else it is new and upper-cased.
// The walk holds each directory by descriptor and steps into the next without following links.
#include "platform/posix/disk_names.h"

#include <vector>

#include "platform/posix/disk_drives.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_paths.h"
#include "platform/posix/disk_spelling.h"

namespace {

// The host name of `dosName` in `directory`, or false when none matches.
bool FindHostName(int directory, const std::string& dosName, std::string* found) {
  struct stat status;
  const std::string exact = HostSpellingOf(dosName);
  if (HostStatAt(directory, exact, &status) == 0) {
    *found = exact;
    return true;
  }
  std::vector<std::string> entries;
  if (HostListDirectory(directory, &entries) != 0) return false;
  bool any = false;
  std::string entryDosName;
  for (const std::string& entry : entries)
    if (DosSpellingOf(entry, &entryDosName) && DosNamesEqual(entryDosName, dosName) &&
        (!any || entry < *found)) {
      *found = entry;
      any = true;
    }
  return any;
}

// Replaces the held `*directory` by its entry `name`, a directory entered without following a
// link; 3 when that is not possible.
DosCode Enter(int* directory, const std::string& name) {
  int next = -1;
  if (HostOpenDirectory(*directory, name, &next) != 0) return kPathNotFound;
  HostClose(*directory);
  *directory = next;
  return 0;
}

}  // namespace

HostName::~HostName() {
  if (directory >= 0) HostClose(directory);
}

DosCode ResolveDosPath(Text path, HostName* name) {
  DosPathParts parts;
  DosCode code = SplitDosPath(path, &parts);
  if (code != 0) return code;
  const char drive = parts.drive != 0 ? parts.drive : CurrentDrive();
  if (!DriveExists(drive)) return kInvalidDrive;
  size_t ups = 0;
  std::vector<std::string> down;
  ReduceDosNames(parts.names, &ups, &down);

  name->drive = drive;
  if (name->directory >= 0) HostClose(name->directory);
  name->directory = -1;
  const int start = parts.fromRoot ? DriveRoot(drive) : DriveDirectory(drive);
  if (start < 0 || HostOpenDirectory(start, ".", &name->directory) != 0) return kPathNotFound;
  for (size_t up = 0; up < ups; ++up) {
    if (IsDriveRoot(drive, name->directory)) return kPathNotFound;
    if (Enter(&name->directory, "..") != 0) return kPathNotFound;
  }
  name->name = ".";
  name->exists = true;
  for (size_t i = 0; i < down.size(); ++i) {
    const bool last = i + 1 == down.size();
    if (!FindHostName(name->directory, down[i], &name->name)) {
      if (!last) return kPathNotFound;
      name->name = HostSpellingOf(DosUpperCase(down[i]));
      name->exists = false;
    }
    if (!last && Enter(&name->directory, name->name) != 0) return kPathNotFound;
  }
  return 0;
}

int StatusOf(const HostName& name, struct stat* status) {
  return HostStatAt(name.directory, name.name, status);
}

bool RefusesChange(const struct stat& status) {
  return S_ISDIR(status.st_mode) || (status.st_mode & S_IWUSR) == 0;
}

std::string DosNameOf(const HostName& name) {
  // Every name a resolution gives has its code page form: it was matched or made from one.
  std::string dosName;
  DosSpellingOf(name.name, &dosName);
  return dosName;
}
