// The host calls the shared native pieces are built on, over the DOS names of this layer.
#include "platform/native/native_host.h"

#include <sys/stat.h>

#include <ctime>

#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_handles.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_names.h"
#include "platform/posix/disk_replacement.h"
#include "platform/posix/disk_unpacking_walks.h"

namespace {

// A directory, or a link to one, that the walk enters as the trust rule allows.
bool EntersAsDirectory(const HostName& name) {
  int directory = -1;
  if (EnterEntry(name.directory, name.name, &directory) != HostError::kNone) return false;
  HostClose(directory);
  return true;
}

// An older file of the destination's name is replaced, unless it is no regular file, read-only or
// refused by the trust rule.
DosCode CheckReplaceable(const HostName& destination) {
  struct stat status;
  return destination.exists ? ReplaceableStatusOf(destination, &status) : kSuccess;
}

// After the rename, the destination must hold the file that was checked, by device and inode: in
// a directory others may write, another account may have exchanged the names between the check
// and the rename. What came instead goes back where it came from, and the move is refused.
DosCode MovedWhatWasChecked(const HostName& source, const HostName& destination,
                            const struct stat& checked) {
  struct stat moved;
  DosCode code = DosCodeOf(StatusOf(destination, &moved));
  if (code != kSuccess || SameFile(moved, checked)) return code;
  if (HostRenameNoReplace(destination.directory, destination.name, source.directory, source.name) !=
      HostError::kNone)
    HostUnlink(destination.directory, destination.name);
  return kAccessDenied;
}

}  // namespace

DosCode LookUpEntry(Text path, EntryKind* kind, std::string* dosName) {
  HostName name;
  DosCode code = CarryOutHeldDelete();
  if (code == kSuccess) code = ResolveDosPath(path, &name);
  if (code != kSuccess) return code;
  *kind = EntryKind::kMissing;
  if (!name.exists && !IsBeingWritten(name)) return kSuccess;
  *dosName = DosNameOf(name);
  // A file still being written is there for DOS, though its name comes only at its close.
  if (!name.exists) {
    *kind = EntryKind::kFile;
    return kSuccess;
  }
  // Another account's entry in a directory others can write is 5: it may have been planted.
  struct stat status;
  code = DosCodeOf(TrustedStatusOf(name, &status));
  if (code != kSuccess) return code;
  if (S_ISREG(status.st_mode))
    *kind = EntryKind::kFile;
  else
    *kind = EntersAsDirectory(name) ? EntryKind::kDirectory : EntryKind::kOther;
  return kSuccess;
}

void StartUnpacking() {
  StartUnpackingWalks();
}

void EndUnpacking() {
  EndUnpackingWalks();
  // A file the unpacking removed last is gone when it ends.
  CarryOutHeldDelete();
}

DosCode MakeDirectoryPath(Text path) {
  const DosCode code = SettleDisk();
  return code != kSuccess ? code : MakeDosDirectories(path);
}

bool NameSameEntry(Text first, Text second) {
  HostName a, b;
  return CarryOutHeldDelete() == kSuccess && ResolveDosPath(first, &a) == kSuccess &&
         ResolveDosPath(second, &b) == kSuccess && a.exists && b.exists && a.name == b.name &&
         HostSameFile(a.directory, b.directory);
}

DosCode RenameReplacing(Text from, Text to) {
  // A file just written takes its final mode before it takes its place.
  HostName source, destination;
  DosCode code = SettleDisk();
  if (code == kSuccess) code = ResolveDosPath(from, &source);
  if (code == kSuccess) code = ResolveDosPath(to, &destination);
  if (code == kSuccess && !source.exists) code = kFileNotFound;
  if (code == kSuccess && destination.drive != source.drive) code = kNotSameDevice;
  struct stat status;
  if (code == kSuccess) code = DosCodeOf(TrustedStatusOf(source, &status));
  if (code == kSuccess) code = CheckReplaceable(destination);
  if (code == kSuccess)
    code = DosCodeOf(HostRenameReplacing(source.directory, source.name, destination.directory,
                                         destination.name));
  if (code == kSuccess) code = MovedWhatWasChecked(source, destination, status);
  if (code == kSuccess) code = SyncDirectoriesOf(destination, source);
  return code;
}

DosCode FileSizeOf(FileHandle handle, uint64_t* size) {
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  struct stat status;
  DosCode code = DosCodeOf(HostStat(slot->fd, &status));
  if (code == kSuccess) *size = static_cast<uint64_t>(status.st_size);
  return code;
}

DosCode SeekFile(FileHandle handle, uint64_t offset) {
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  return DosCodeOf(HostSeek(slot->fd, static_cast<off_t>(offset)));
}

void SetFileDateTime(FileHandle handle, DosDateTime stamp) {
  OpenFileSlot* slot = SlotOf(handle);
  CalendarTime calendar;
  if (slot == nullptr || !CalendarOfDosTime(stamp, &calendar)) return;
  struct tm local = {};
  local.tm_year = calendar.year - 1900;
  local.tm_mon = calendar.month - 1;
  local.tm_mday = calendar.day;
  local.tm_hour = calendar.hour;
  local.tm_min = calendar.minute;
  local.tm_sec = calendar.second;
  local.tm_isdst = -1;  // the zone's rule for that day decides
  const time_t when = mktime(&local);
  if (when != static_cast<time_t>(-1)) HostSetTimes(slot->fd, when);
}

void CloseFiles(const FileHandle* handles, uint16_t count, DosCode* codes) {
  OpenFileSlot* closing[kHandleCount] = {};
  HostSyncJob syncs[kHandleCount] = {};
  for (uint16_t i = 0; i < count && i < kHandleCount; ++i) {
    closing[i] = SlotOf(handles[i]);
    if (closing[i] != nullptr && closing[i]->writing) StartHostSync(closing[i]->fd, &syncs[i]);
  }
  for (uint16_t i = 0; i < count; ++i) {
    OpenFileSlot* slot = i < kHandleCount ? closing[i] : nullptr;
    if (slot == nullptr) {
      codes[i] = kInvalidHandle;
      continue;
    }
    if (slot->writing) FinishHostSync(&syncs[i]);
    codes[i] = CloseSlot(slot, slot->writing ? &syncs[i].error : nullptr);
  }
}
