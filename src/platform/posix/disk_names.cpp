// A DOS path turned into the host path it names. Each name is taken exactly when the host has
// it so, else its first case-insensitive match in byte order, else it is new and upper-cased.
#include "platform/posix/disk_names.h"

#include "platform/posix/disk_drives.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_paths.h"

namespace {

// The host spelling of `name` in `directory`, or false when none matches.
bool FindHostName(const std::string& directory, const std::string& name, std::string* found) {
  struct stat status;
  std::string prefix = directory == "/" ? "" : directory;
  if (HostLstat(prefix + "/" + name, &status) == 0) {
    *found = name;
    return true;
  }
  std::vector<std::string> entries;
  if (HostListDirectory(directory, &entries) != 0) return false;
  bool any = false;
  for (const std::string& entry : entries)
    if (DosNamesEqual(entry, name) && (!any || entry < *found)) {
      *found = entry;
      any = true;
    }
  return any;
}

}  // namespace

DosCode ResolveDosPath(Text path, HostName* name) {
  DosPathParts parts;
  DosCode code = SplitDosPath(path, &parts);
  if (code != 0) return code;
  char drive = parts.drive != 0 ? parts.drive : CurrentDrive();
  if (!DriveExists(drive)) return kInvalidDrive;
  std::vector<std::string> logical;
  if (!parts.fromRoot) logical = DriveDirectory(drive);
  code = ApplyDosNames(parts.names, &logical);
  if (code != 0) return code;

  name->drive = drive;
  name->names.clear();
  name->exists = true;
  for (size_t i = 0; i < logical.size(); ++i) {
    std::string directory = HostPathOf(drive, name->names);
    std::string found;
    bool last = i + 1 == logical.size();
    if (!FindHostName(directory, logical[i], &found)) {
      if (!last) return kPathNotFound;
      found = DosUpperCase(logical[i]);
      name->exists = false;
    }
    name->names.push_back(found);
    if (!last && !HostIsDirectory(HostPathOf(drive, name->names))) return kPathNotFound;
  }
  name->path = HostPathOf(drive, name->names);
  return 0;
}

bool RefusesChange(const struct stat& status) {
  return S_ISDIR(status.st_mode) || (status.st_mode & S_IWUSR) == 0;
}

std::string ParentPathOf(const HostName& name) {
  std::vector<std::string> parent = name.names;
  if (!parent.empty()) parent.pop_back();
  return HostPathOf(name.drive, parent);
}
