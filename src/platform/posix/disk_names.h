// A DOS path turned into the host entry it names: the held directory that holds it and its host
// name, each name on the way matched ignoring case and entered without following another
// account's links.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/posix/disk_errors.h"

struct HostName {
  char drive = 0;
  int directory = -1;         // the directory that holds the entry, held while the HostName is
  bool ownsDirectory = true;  // closed with the HostName; else the drive's chain or a walk holds it
  std::string name;       // the entry's host name; "." when the path names that directory itself
  bool exists = false;    // the entry is there; otherwise its name is the DOS name upper-cased
  bool lookedUp = false;  // exists, and `status` is what the look for its name found
  struct stat status;

  HostName() = default;
  HostName(const HostName&) = delete;
  HostName& operator=(const HostName&) = delete;
  ~HostName();
};

// Opens the directory that the entry `name` of `directory` is, a directory or a link the trust
// rule lets the walk use: another account may have planted it.
HostError EnterEntry(int directory, const std::string& name, int* fd);

// The directories a path leads through on its drive, as they would stand in the drive's chain:
// the chain's first `kept` members, then `entered`, held and closed with the walk. ".." steps
// back to the previous member; above the first it is the host's parent.
struct DosWalk {
  size_t kept = 0;
  std::vector<int> entered;
  bool keepsWay = true;  // else `entered` holds the last directory alone, whatever the depth

  DosWalk() = default;
  DosWalk(const DosWalk&) = delete;
  DosWalk& operator=(const DosWalk&) = delete;
  ~DosWalk();
};

// 15 when the drive does not exist, 3 when a directory on the way is missing, no directory,
// refused by the trust rule or a link that cannot be followed, or ".." would climb above the
// drive's root.
DosCode ResolveDosPath(Text path, HostName* name);
// The same codes for the directory the path names, which it enters too: `walk` receives every
// directory walked through, that one last, on `drive`.
DosCode WalkIntoDosPath(Text path, char* drive, DosWalk* walk);

// Makes every directory of the path that is missing, the last name's too, in one walk down that
// holds one directory at a time. The codes of WalkIntoDosPath, or the host's for a directory it
// cannot make.
DosCode MakeDosDirectories(Text path);

// The entry's status, links not followed, as the host has it now.
HostError StatusOf(const HostName& name, struct stat* status);
// The same, but as the resolution's look found it when it found it by its name.
HostError LookedUpStatusOf(const HostName& name, struct stat* status);
// That, or kRefused for an entry the trust rule refuses.
HostError TrustedStatusOf(const HostName& name, struct stat* status);

// A hold of the entry's directory for keeping beyond the HostName: the name's own, which it then
// no longer holds, or a new one.
HostError TakeDirectoryOf(HostName* name, int* fd);

// A directory, or a file without its owner's write bit (read-only to DOS, whoever runs the
// program): DOS refuses to write over, replace or delete it.
bool RefusesChange(const struct stat& status);
// The status of an existing entry that is to be replaced: 5 unless it is a regular file the trust
// rule lets the layer use and RefusesChange does not refuse. A link, FIFO or device in the way is
// no older file: replacing it would move through it.
DosCode ReplaceableStatusOf(const HostName& name, struct stat* status);

// The entry's DOS name, as the operator would see it.
std::string DosNameOf(const HostName& name);

// Makes a change of names in both entries' directories durable, `first`'s directory first; one
// sync when they are the same directory.
DosCode SyncDirectoriesOf(const HostName& first, const HostName& second);
