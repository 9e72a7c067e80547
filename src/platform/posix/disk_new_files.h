// Files the layer creates: made fresh and owner-only, held after their handle's close until they
// are in place, then given their final owner, group and mode through their own descriptor.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/backend.h"
#include "platform/posix/disk_names.h"

// The owner, group and permission bits a file takes in place; -1 keeps the creator's.
struct Ownership {
  uid_t owner;
  gid_t group;
  mode_t mode;
};

// Where a new file was made and what it takes once it is in place of nothing.
struct NewFile {
  int directory = -1;     // held: the directory it was made in
  std::string name;       // its host name there
  bool inherits = false;  // the removed old file's owner and group pass on; else the creator's
  Ownership final = {};   // the removed old file's
};

// Creates the file with O_EXCL, owner-only. An existing file of the name is removed first, never
// emptied and reused, when it is a regular file the trust rule lets the layer use and it is not
// read-only; 5 otherwise. The new file later takes the mode the umask gives, never group- or
// other-writable, and the old one's owner and group when it had one name, else the creator's.
DosCode CreateFresh(const HostName& name, int* fd, NewFile* made);

// The file last opened for reading, as its descriptor showed it.
void RememberRead(const struct stat& status);
// The ownership of `file` when it is the file last read: the place a rename then fills takes it.
bool WasRead(const struct stat& file, Ownership* ownership);

// Takes over the descriptor of a written file at its handle's close (and `made`'s directory);
// a file kept before is finished first.
void KeepWritten(int fd, NewFile* made);
// The program has moved on: the kept file takes its own final ownership and is let go.
void FinishWritten();
// Renames `from` to `to`. When `from` is the kept file's name, the file first takes `replaced`
// (the ownership of the file whose place it fills) or else its own, through its descriptor, and
// the name must still hold it, by device and inode (5 otherwise).
DosCode RenameWritten(const HostName& from, const HostName& to, const Ownership* replaced);
