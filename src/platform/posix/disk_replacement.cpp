// The delete held for the rename that completes a replacement.
#include "platform/posix/disk_replacement.h"

#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_paths.h"
#include "platform/posix/stop_signals.h"

namespace {

PendingDelete held;

// The held file goes, if its name still holds it: whatever another took its place with stays.
DosCode CarryOut() {
  struct stat now;
  HostError error = HostStatAt(held.directory, held.name, &now);
  if (error == HostError::kNoEntry) return kSuccess;
  if (error == HostError::kNone && !SameFile(now, held.status)) return kSuccess;
  if (error == HostError::kNone) error = HostUnlink(held.directory, held.name);
  if (error == HostError::kNone) error = HostSync(held.directory);
  return DosCodeOf(error);
}

}  // namespace

DosCode CarryOutHeldDelete() {
  if (!held.pending) return kSuccess;
  const DosCode code = CarryOut();
  EndHeldDelete();
  return code;
}

DosCode HoldDelete(HostName* name, const struct stat& status) {
  int directory = -1;
  DosCode code = DosCodeOf(TakeDirectoryOf(name, &directory));
  if (code != kSuccess) return code;
  // From here until the call that completes or carries it out, no signal ends the program.
  HoldSignals();
  held = PendingDelete{true, directory, DosNameOf(*name), name->name, status, false, {}};
  held.wasRead = WasRead(status, &held.ownership);
  return kSuccess;
}

const PendingDelete* DeleteCompletedBy(const HostName& newName) {
  const bool completes = held.pending && DosNamesEqual(DosNameOf(newName), held.dosName) &&
                         HostSameFile(newName.directory, held.directory);
  return completes ? &held : nullptr;
}

void EndHeldDelete() {
  if (!held.pending) return;
  HostClose(held.directory);
  held.pending = false;
  ReleaseHeldSignals();
}

DosCode SettleDisk() {
  const DosCode code = CarryOutHeldDelete();
  FinishWritten();
  return code;
}
