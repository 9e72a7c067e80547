// Files the layer creates: written beside their name, in a temporary made fresh and owner-only,
// and renamed into place once their bytes are durable, at their handle's close; held until the
// program moves on, then given their final owner, group and mode through their own descriptor.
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

// Where a new file is written, the name it takes and what it takes once it is in place.
struct NewFile {
  int directory = -1;     // held: the directory it was made in
  std::string name;       // its host name there
  std::string temporary;  // the host name it is written under, beside `name`
  bool replaces = false;  // `name` held `old` when the file was created
  struct stat old = {};   // with one name alone, its owner and group pass on; else the creator's
};

// Creates the file's temporary with O_EXCL, owner-only; one of the same name that a cut left (a
// regular file the trust rule lets the layer use) is removed first. An existing file of the name
// stays in place until the close replaces it, when it is a regular file the trust rule lets the
// layer use and it is not read-only; 5 otherwise. The new file later takes the mode the umask
// gives, never group- or other-writable, and the old one's owner and group when it had one name,
// else the creator's.
DosCode CreateFresh(const HostName& name, int* fd, NewFile* made);

// At the close of the written file, its bytes durable: the temporary is renamed onto its name
// (over the old file only if the name still holds it, by device and inode; 5 otherwise) and the
// directory synced.
DosCode PlaceWritten(const NewFile& made);
// A written file that is not to take its place: its temporary removed, its descriptors closed.
void DiscardWritten(int fd, NewFile* made);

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
// the name must still hold it, by device and inode (5 otherwise). With `over`, the rename
// replaces the file `to` holds, which must be that file, by device and inode (5 otherwise);
// without, an existing `to` is never replaced.
DosCode RenameWritten(const HostName& from, const HostName& to, const Ownership* replaced,
                      const struct stat* over);
