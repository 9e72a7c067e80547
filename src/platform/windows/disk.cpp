// The disk role on Windows: DOS's file and directory services on the system's drives. A file
// is opened as the entry itself and must be a file on a disk; a link, junction, directory or
// device in its place answers kAccessDenied, as does a read-only file for a change, whatever
// the account may do. A delete followed by a rename onto the deleted name is one replacing rename,
// the delete held until then (any other call carries it out first), so the old file stays until
// the new one is over it; a file renamed into the place of the file read so takes its owner,
// group and access list, given through the renamed file's own handle. A file is written beside
// its name, under a hidden temporary one, and at its close, flushed, renamed onto its name in
// one call (over the old file, untouched until then), so a create over an existing file makes a
// fresh one. A written file stays open after its close, others reading it alone, until it is
// renamed again or the program moves on to another call. Every entry used and every directory on
// the way to it passes the trust rule (disk_trust) first.
#include "platform/backend.h"
#include "platform/native/disk_directories.h"
#include "platform/native/disk_handles.h"
#include "platform/windows/disk_drives.h"
#include "platform/windows/disk_errors.h"
#include "platform/windows/disk_handles.h"
#include "platform/windows/disk_host_calls.h"
#include "platform/windows/disk_replacement.h"
#include "platform/windows/disk_security_host.h"
#include "platform/windows/disk_trust.h"
#include "platform/windows/disk_written_files.h"
#include "platform/windows/stop_host.h"

namespace {

// A written file whose handle has closed, still held open until it is renamed into its place or
// the program moves on: meanwhile no one else may write it, and a rename checks that its name
// still holds it.
struct KeptFile {
  HostHandle host;  // none: nullptr
  std::string path;
};

OpenFileSlot slots[kHandleCount];

// The file last opened for reading, as its handle showed it.
struct LastRead {
  bool any;
  FileIdentity identity;
  std::string security;  // its owner, group and access list
};

// The file a delete holds in place: a rename onto its name completes a replacement in one call,
// and when it was the file read, the new file takes its owner, group and access list.
struct Replacement {
  bool pending;
  std::string path;
  bool wasRead;
  std::string security;
  FileIdentity identity;  // the file the delete checked
};

LastRead lastRead;
Replacement replacement;
KeptFile kept;

bool Writing(const OpenFileSlot& slot) {
  return !slot.writtenPath.empty();
}

DosCode Code(SystemError error) {
  return DosCodeOfSystemError(error);
}

// An opened entry is a file on a disk that the trust rule lets the layer use in the directory
// whose security is `holder`, and not read-only when it is to be written.
DosCode CheckOpened(HostHandle host, bool writing, const EntrySecurity& holder) {
  bool onDisk = false;
  uint32_t attributes = 0;
  const DosCode code = Code(HostFileKind(host, &onDisk, &attributes));
  if (code != kSuccess) return code;
  if (!onDisk || !InPlaceOfAFile(attributes)) return kAccessDenied;
  if (writing && (attributes & kReadOnlyAttribute)) return kAccessDenied;
  return CheckOpenedEntry(holder, host);
}

void RememberRead(HostHandle host) {
  lastRead.any = HostIdentityOf(host, &lastRead.identity) == SystemError::kNone &&
                 HostSecurityOf(host, &lastRead.security) == SystemError::kNone;
}

bool WasRead(const FileIdentity& file) {
  return lastRead.any && file.volume == lastRead.identity.volume &&
         file.index == lastRead.identity.index;
}

// A name the system opens as a device it does not have answers kInvalidHandle: no file either.
DosCode OpenCode(SystemError error) {
  const DosCode code = Code(error);
  return code == kInvalidHandle ? kAccessDenied : code;
}

const OpenFileSlot* WrittenAt(const std::string& path) {
  for (int i = 0; i < kHandleCount; ++i)
    if (HandleSlotOpen(i) && slots[i].writtenPath == path) return &slots[i];
  return nullptr;
}

// A file this layer is writing itself and that has no name yet is read where it is written,
// beside its writer, as DOS reads a file that the program has open to write (a name differing
// only in case is that file).
SystemError OpenToRead(const std::string& path, HostHandle* host) {
  const SystemError error = HostOpenExisting(path, false, host);
  const OpenFileSlot* written = WrittenAt(path);
  if (written == nullptr || Code(error) != kFileNotFound) return error;
  return HostOpenBesideOwnWriter(written->temporaryPath, host);
}

// The hidden name beside `path` that its new file is written under: no name a DOS program
// could ask for, so it is never taken for the file itself.
std::string TemporaryOf(const std::string& path) {
  const size_t last = path.rfind('\\') + 1;
  return path.substr(0, last) + "." + path.substr(last) + ".duskinst-new";
}

// A fresh create reaches a device when the name is a device's: refused and closed.
DosCode CheckCreated(HostHandle host) {
  bool onDisk = false;
  uint32_t attributes = 0;
  DosCode code = Code(HostFileKind(host, &onDisk, &attributes));
  if (code == kSuccess && !onDisk) code = kAccessDenied;
  if (code != kSuccess) HostClose(host);
  return code;
}

DosCode HandOut(const OpenFileSlot& opened, FileHandle* handle) {
  int slot = 0;
  const DosCode code = TakeLowestHandle(handle, &slot);
  if (code != kSuccess) {
    if (Writing(opened)) HostDeleteOpened(opened.host);
    HostClose(opened.host);
    return code;
  }
  slots[slot] = opened;
  return kSuccess;
}

// A file that exists already under the name to be written stays in place until the close
// replaces it, after the same checks as an open to write it (a device, a directory, a read-only
// file or one another holds are refused); `made` learns which file it is.
DosCode CheckOld(const std::string& path, const EntrySecurity& holder, OpenFileSlot* made) {
  HostHandle host = nullptr;
  DosCode code = OpenCode(HostOpenExisting(path, true, &host));
  if (code == kFileNotFound) return kSuccess;
  if (code != kSuccess) return code;
  code = CheckOpened(host, true, holder);
  if (code == kSuccess) code = Code(HostIdentityOf(host, &made->old));
  HostClose(host);
  // The new file takes the old one's spelling of the name.
  uint32_t attributes = 0;
  std::string spelt;
  if (code == kSuccess) code = Code(HostFindEntry(path, &attributes, &spelt));
  if (code == kSuccess) made->placedPath = path.substr(0, path.rfind('\\') + 1) + spelt;
  made->replaces = code == kSuccess;
  return code;
}

// A temporary that a cut left behind, a file the trust rule lets the layer use, is removed.
bool RemoveLeftOver(const std::string& path, const EntrySecurity& holder) {
  HostHandle host = nullptr;
  if (HostOpenToMove(path, false, &host) != SystemError::kNone) return false;
  bool onDisk = false;
  uint32_t attributes = 0;
  const bool removed = HostFileKind(host, &onDisk, &attributes) == SystemError::kNone && onDisk &&
                       InPlaceOfAFile(attributes) && CheckOpenedEntry(holder, host) == kSuccess &&
                       HostDeleteOpened(host) == SystemError::kNone;
  HostClose(host);
  return removed;
}

DosCode CreateTemporary(const std::string& path, const EntrySecurity& holder, HostHandle* host) {
  SystemError error = HostCreateNew(path, host);
  if (error != SystemError::kNone && RemoveLeftOver(path, holder))
    error = HostCreateNew(path, host);
  DosCode code = OpenCode(error);
  if (code == kSuccess) code = CheckCreated(*host);
  return code;
}

// The program has moved on: the kept file is let go.
void FinishWritten() {
  if (kept.host != nullptr) HostClose(kept.host);
  kept = KeptFile{};
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.index == b.index;
}

// The name `path` still holds the file `identity`: 5 otherwise.
DosCode StillHolds(const std::string& path, const FileIdentity& identity) {
  HostHandle host = nullptr;
  DosCode code = Code(HostOpenToMove(path, false, &host));
  FileIdentity named = {};
  if (code == kSuccess) code = Code(HostIdentityOf(host, &named));
  if (host != nullptr) HostClose(host);
  if (code != kSuccess) return code;
  return SameIdentity(named, identity) ? kSuccess : kAccessDenied;
}

// The held file goes, if its name still holds it: whatever another put in its place stays.
DosCode CarryOutDelete() {
  HostHandle host = nullptr;
  DosCode code = Code(HostOpenToMove(replacement.path, false, &host));
  if (code == kFileNotFound) return kSuccess;
  FileIdentity named = {};
  if (code == kSuccess) code = Code(HostIdentityOf(host, &named));
  const bool same = code == kSuccess && SameIdentity(named, replacement.identity);
  if (same) code = Code(HostDeleteOpened(host));
  if (host != nullptr) HostClose(host);
  if (same && code == kSuccess)
    code = Code(HostSyncDirectoriesOf(replacement.path, replacement.path));
  return code;
}

// The handle `opened` by the kept file's name still reaches the kept file.
DosCode StillHoldsKept(HostHandle opened) {
  FileIdentity named, held;
  DosCode code = Code(HostIdentityOf(opened, &named));
  if (code == kSuccess) code = Code(HostIdentityOf(kept.host, &held));
  if (code != kSuccess) return code;
  return SameIdentity(named, held) ? kSuccess : kAccessDenied;
}

// The written file takes its name, over the old file only if the name still holds it (5 when
// another file has been put there), and the directory is synced.
DosCode PlaceWritten(const OpenFileSlot& slot) {
  bool over = slot.replaces;
  DosCode code = over ? StillHolds(slot.placedPath, slot.old) : kSuccess;
  // An old file gone meanwhile leaves the name free.
  if (code == kFileNotFound) {
    code = kSuccess;
    over = false;
  }
  const std::string& name = over ? slot.placedPath : slot.writtenPath;
  if (code == kSuccess) code = Code(HostRenameOpened(slot.host, name, over));
  if (code == kSuccess) code = Code(HostSyncDirectoriesOf(slot.writtenPath, slot.writtenPath));
  return code;
}

// The placed file is kept by a handle of its own, which others may read beside: the one it was
// written by could rename it, and so shut out every reader that lets no one rename.
void KeepPlaced(const OpenFileSlot& slot) {
  FinishWritten();
  FileIdentity written = {}, opened = {};
  const bool known = HostIdentityOf(slot.host, &written) == SystemError::kNone;
  HostClose(slot.host);
  HostHandle host = nullptr;
  if (!known || HostOpenExisting(slot.writtenPath, true, &host) != SystemError::kNone) return;
  if (HostIdentityOf(host, &opened) == SystemError::kNone && SameIdentity(opened, written))
    kept = KeptFile{host, slot.writtenPath};
  else
    HostClose(host);
}

// Moves the file `from` through a handle of its own, over the file at `to` when `replacing`; a
// replacement of the file read takes its security.
DosCode MoveOpened(const FullPath& from, const EntrySecurity& holder, const std::string& to,
                   bool replacing) {
  const bool carries = replacing && replacement.wasRead;
  const bool renamesKept = kept.host != nullptr && from.path == kept.path;
  HostHandle host = nullptr;
  DosCode code = Code(HostOpenToMove(from.path, carries, &host));
  if (code != kSuccess) return code;
  code = CheckOpenedEntry(holder, host);
  if (code == kSuccess && renamesKept) code = StillHoldsKept(host);
  if (code == kSuccess && carries) HostGiveSecurity(host, replacement.security);
  if (code == kSuccess) code = Code(HostRenameOpened(host, to, replacing));
  HostClose(host);
  return code;
}

}  // namespace

OpenFileSlot* SlotOf(FileHandle handle) {
  const int slot = OpenHandleSlot(handle);
  return slot < 0 ? nullptr : &slots[slot];
}

DosCode SettleDisk() {
  const DosCode code = CarryOutHeldDelete();
  FinishWritten();
  return code;
}

DosCode CarryOutHeldDelete() {
  if (!replacement.pending) return kSuccess;
  const DosCode code = CarryOutDelete();
  replacement.pending = false;
  ReleaseEnds();
  return code;
}

DosCode ChangeDirectory(Text path) {
  const DosCode code = SettleDisk();
  return code != kSuccess ? code : ChangeDriveAndDirectory(path);
}

DosCode MakeDirectory(Text path) {
  FullPath full;
  EntrySecurity holder;
  DosCode code = SettleDisk();
  if (code == kSuccess) code = Locate(path, &full, &holder);
  if (code != kSuccess) return code;
  uint32_t attributes = 0;
  if (HostAttributes(full.path, &attributes) == SystemError::kNone) return kAccessDenied;
  return Code(HostMakeDirectory(full.path));
}

DosCode OpenFileToRead(Text name, FileHandle* handle) {
  FullPath full;
  EntrySecurity holder;
  DosCode code = SettleDisk();
  if (code == kSuccess) code = Locate(name, &full, &holder);
  HostHandle host = nullptr;
  if (code == kSuccess) code = OpenCode(OpenToRead(full.path, &host));
  if (code != kSuccess) return code;
  code = CheckOpened(host, false, holder);
  if (code != kSuccess) {
    HostClose(host);
    return code;
  }
  RememberRead(host);
  return HandOut(OpenFileSlot{host, "", "", "", false, {}, false}, handle);
}

DosCode CreateFile(Text name, FileHandle* handle) {
  FullPath full;
  EntrySecurity holder;
  DosCode code = SettleDisk();
  if (code == kSuccess) code = Locate(name, &full, &holder);
  // A file of the name still being written is one a second writer may not have.
  if (code == kSuccess && WrittenAt(full.path) != nullptr) code = kAccessDenied;
  OpenFileSlot made = {nullptr, full.path, TemporaryOf(full.path), full.path, false, {}, false};
  if (code == kSuccess) code = CheckOld(full.path, holder, &made);
  if (code == kSuccess) code = CreateTemporary(made.temporaryPath, holder, &made.host);
  return code != kSuccess ? code : HandOut(made, handle);
}

DosCode ReadFromFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  *got = 0;
  const DosCode held = CarryOutHeldDelete();
  if (held != kSuccess) return held;
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (Writing(*slot)) return kAccessDenied;
  return Code(HostRead(slot->host, into, count, got));
}

DosCode WriteToFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken) {
  *taken = 0;
  DosCode code = CarryOutHeldDelete();
  if (code != kSuccess) return code;
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (!Writing(*slot)) return kAccessDenied;
  code = Code(HostWrite(slot->host, bytes, count, taken));
  // A full disk takes what it can and reports nothing more, as DOS does.
  if (code != kDiskFull) return code;
  slot->full = true;
  return kSuccess;
}

DosCode CloseFile(FileHandle handle) {
  DosCode code = CarryOutHeldDelete();
  if (code != kSuccess) return code;
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  FreeHandleSlot(static_cast<int>(slot - slots));
  if (!Writing(*slot)) {
    HostClose(slot->host);
    return kSuccess;
  }
  // The bytes are durable before the file takes its name; one that does not keeps the old file.
  code = Code(HostFlush(slot->host));
  if (code == kSuccess) code = PlaceWritten(*slot);
  if (code != kSuccess) {
    HostDeleteOpened(slot->host);
    HostClose(slot->host);
    return code;
  }
  KeepPlaced(*slot);
  return kSuccess;
}

DosCode DeleteFile(Text name) {
  FullPath full;
  EntrySecurity holder;
  DosCode code = CarryOutHeldDelete();
  if (code == kSuccess) code = Locate(name, &full, &holder);
  if (full.path == kept.path) FinishWritten();
  HostHandle host = nullptr;
  if (code == kSuccess) code = Code(HostOpenToMove(full.path, false, &host));
  if (code != kSuccess) return code;
  FileIdentity identity = {};
  code = CheckOpened(host, true, holder);
  if (code == kSuccess) code = Code(HostIdentityOf(host, &identity));
  HostClose(host);
  if (code != kSuccess) return code;
  // The file stays until the rename that may follow replaces it, or the next call removes it;
  // meanwhile a console close waits.
  HoldEnds();
  replacement = Replacement{true, full.path, WasRead(identity), lastRead.security, identity};
  return kSuccess;
}

DosCode RenameFile(Text name, Text newName) {
  FullPath from;
  FullPath to;
  EntrySecurity holder, newHolder;
  const DosCode toCode = Locate(newName, &to, &newHolder);
  const bool completes = toCode == kSuccess && replacement.pending && to.path == replacement.path;
  DosCode code = completes ? kSuccess : CarryOutHeldDelete();
  uint32_t attributes = 0;
  if (code == kSuccess) code = Locate(name, &from, &holder);
  if (code == kSuccess) code = Code(HostAttributes(from.path, &attributes));
  if (code == kSuccess) code = toCode;
  if (code == kSuccess && to.drive != from.drive) code = kNotSameDevice;
  // A file renamed onto its own name finds that name taken, as DOS does (the system would not).
  if (code == kSuccess && to.path == from.path) code = kAccessDenied;
  if (code == kSuccess && completes) code = StillHolds(to.path, replacement.identity);
  if (code == kSuccess) code = MoveOpened(from, holder, to.path, completes);
  FinishWritten();
  if (code == kSuccess) code = Code(HostSyncDirectoriesOf(from.path, to.path));
  // A replacement that failed leaves the old file in place.
  replacement.pending = false;
  ReleaseEnds();
  return code;
}

bool IsBeingWritten(const std::string& path) {
  return WrittenAt(path) != nullptr;
}

void EndUnclosed() {
  for (int i = 0; i < kHandleCount; ++i) {
    OpenFileSlot& slot = slots[i];
    if (!HandleSlotOpen(i) || !Writing(slot)) continue;
    FreeHandleSlot(i);
    const bool placed =
        !slot.full && HostFlush(slot.host) == SystemError::kNone && PlaceWritten(slot) == kSuccess;
    if (!placed) HostDeleteOpened(slot.host);
    HostClose(slot.host);
  }
}
