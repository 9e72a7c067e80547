// A delete held back for the rename that may complete it: the file stays in place until the next
// call, and when that call renames a file onto its name, the rename replaces it in one step, so
// no instant (a power cut's either) finds the name empty. Any other call carries the delete out
// first.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/backend.h"
#include "platform/posix/disk_names.h"
#include "platform/posix/disk_new_files.h"

// The deleted file, still in place: its name as the host spelt it and, when it was the file read,
// its owner, group and permissions.
struct PendingDelete {
  bool pending;
  int directory;  // held: the directory that holds it
  std::string dosName;
  std::string name;
  struct stat status;  // as the delete's checks found it
  bool wasRead;
  Ownership ownership;  // wasRead: the file read's, as its descriptor showed it
};

// Holds the delete of the checked entry `name` (its directory taken over) and every signal, until
// the next call.
DosCode HoldDelete(HostName* name, const struct stat& status);

// A held delete is carried out: the name removed, if it still holds the file checked, and its
// directory synced.
DosCode CarryOutHeldDelete();

// The held delete, when `newName` is its entry: the rename onto it completes the replacement.
const PendingDelete* DeleteCompletedBy(const HostName& newName);

// The held delete is over (its file replaced): the hold and the signals are let go.
void EndHeldDelete();

// Before any other call: a held delete is carried out and a written file kept is finished. The
// code is the delete's.
DosCode SettleDisk();
