// A DOS path turned into the host path it names, with each name matched ignoring case.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/backend.h"

struct HostName {
  char drive;
  std::vector<std::string> names;  // below the drive's root, as spelled on the host
  std::string path;                // the host path
  bool exists;                     // the last name is there; otherwise it is upper-cased
};

// 15 when the drive does not exist, 3 when a directory on the way is missing or no directory.
DosCode ResolveDosPath(Text path, HostName* name);

// A directory, or a file without its owner's write bit (read-only to DOS, whoever runs the
// program): DOS refuses to write over, replace or delete it.
bool RefusesChange(const struct stat& status);

// The host directory that holds the named entry.
std::string ParentPathOf(const HostName& name);
