// The disk role on Windows: DOS's file and directory services on the system's drives. A file
// is opened as the entry itself and must be a file on a disk; a link, junction, directory or
// device in its place answers kAccessDenied, as does a read-only file for a change, whatever
// the account may do. A delete followed by a rename onto the deleted name is one replacing rename,
// the delete held until then (any other call carries it out first), so the old file stays until
// the new one is over it; a file renamed into the place of the file read so takes its owner,
// group and access list, given through the renamed file's own handle. A written file
// stays open after its close, others reading it alone, until it is renamed into place or the
// program moves on to another call. Every entry used and every directory on the way to it passes
// the trust rule (disk_trust) first.
#include "platform/backend.h"
#include "platform/native/disk_directories.h"
#include "platform/native/disk_handles.h"
#include "platform/native/native_host.h"
#include "platform/windows/disk_errors.h"
#include "platform/windows/disk_host.h"
#include "platform/windows/disk_paths.h"
#include "platform/windows/disk_replacement.h"
#include "platform/windows/disk_security_host.h"
#include "platform/windows/disk_trust.h"
#include "platform/windows/stop_host.h"

namespace {

// What an open handle holds, in its slot of native/disk_handles.
struct OpenFileSlot {
  HostHandle host;
  std::string writtenPath;  // the full path of a file opened to write; empty for reading
};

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

OpenFileSlot* SlotOf(FileHandle handle) {
  const int slot = OpenHandleSlot(handle);
  return slot < 0 ? nullptr : &slots[slot];
}

bool Writing(const OpenFileSlot& slot) {
  return !slot.writtenPath.empty();
}

DosCode Code(SystemError error) {
  return DosCodeOfSystemError(error);
}

bool InPlaceOfAFile(uint32_t attributes) {
  return (attributes & (kDirectoryAttribute | kReparsePointAttribute)) == 0;
}

// The existing entry `path` as a file to change: kAccessDenied for anything else or read-only.
DosCode ChangeableFile(const std::string& path) {
  uint32_t attributes = 0;
  const DosCode code = Code(HostAttributes(path, &attributes));
  if (code != 0) return code;
  return InPlaceOfAFile(attributes) && !(attributes & kReadOnlyAttribute) ? 0 : kAccessDenied;
}

// An older file of the name `path` is replaced, unless it is no file, read-only or refused by
// the trust rule.
DosCode Replaceable(const std::string& path, const EntrySecurity& holder) {
  const DosCode code = ChangeableFile(path);
  if (code == kFileNotFound) return 0;
  return code != 0 ? code : CheckEntryAt(holder, path);
}

// An opened entry is a file on a disk that the trust rule lets the layer use in the directory
// whose security is `holder`, and not read-only when it is to be written.
DosCode CheckOpened(HostHandle host, bool writing, const EntrySecurity& holder) {
  bool onDisk = false;
  uint32_t attributes = 0;
  const DosCode code = Code(HostFileKind(host, &onDisk, &attributes));
  if (code != 0) return code;
  if (!onDisk || !InPlaceOfAFile(attributes)) return kAccessDenied;
  if (writing && (attributes & kReadOnlyAttribute)) return kAccessDenied;
  return CheckOpenedEntry(holder, host);
}

// The full path of a DOS name, on a way the trust rule lets the layer take; `holder` is the
// security of the directory that holds its last name.
DosCode Locate(Text name, FullPath* full, EntrySecurity* holder) {
  const DosCode code = FullPathOf(name, full);
  return code != 0 ? code : CheckWayTo(full->path, holder);
}

void RememberRead(HostHandle host) {
  lastRead.any = HostIdentityOf(host, &lastRead.identity) == 0 &&
                 HostSecurityOf(host, &lastRead.security) == 0;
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

bool WrittenHere(const std::string& path) {
  for (int i = 0; i < kHandleCount; ++i)
    if (HandleSlotOpen(i) && slots[i].writtenPath == path) return true;
  return false;
}

// A file this layer is writing itself is opened beside its writer, as DOS reads a file that the
// program has open to write (a name differing only in case is that file).
SystemError OpenToRead(const std::string& path, HostHandle* host) {
  return WrittenHere(path) ? HostOpenBesideOwnWriter(path, host)
                           : HostOpenExisting(path, false, host);
}

// A fresh create reaches a device when the name is a device's: refused and closed.
DosCode CheckCreated(HostHandle host) {
  bool onDisk = false;
  uint32_t attributes = 0;
  DosCode code = Code(HostFileKind(host, &onDisk, &attributes));
  if (code == 0 && !onDisk) code = kAccessDenied;
  if (code != 0) HostClose(host);
  return code;
}

DosCode HandOut(HostHandle host, const std::string& writtenPath, FileHandle* handle) {
  int slot = 0;
  const DosCode code = TakeLowestHandle(handle, &slot);
  if (code != 0) {
    HostClose(host);
    return code;
  }
  slots[slot] = OpenFileSlot{host, writtenPath};
  return 0;
}

// A file that exists already is emptied, after the same checks as a fresh open.
DosCode EmptyExisting(const std::string& path, const EntrySecurity& holder, HostHandle* host) {
  DosCode code = OpenCode(HostOpenExisting(path, true, host));
  if (code != 0) return code;
  code = CheckOpened(*host, true, holder);
  if (code == 0) code = Code(HostTruncate(*host));
  if (code != 0) HostClose(*host);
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
  if (code == 0) code = Code(HostIdentityOf(host, &named));
  if (host != nullptr) HostClose(host);
  if (code != 0) return code;
  return SameIdentity(named, identity) ? 0 : kAccessDenied;
}

// The held file goes, if its name still holds it: whatever another put in its place stays.
DosCode CarryOutDelete() {
  HostHandle host = nullptr;
  DosCode code = Code(HostOpenToMove(replacement.path, false, &host));
  if (code == kFileNotFound) return 0;
  FileIdentity named = {};
  if (code == 0) code = Code(HostIdentityOf(host, &named));
  const bool same = code == 0 && SameIdentity(named, replacement.identity);
  if (same) code = Code(HostDeleteOpened(host));
  if (host != nullptr) HostClose(host);
  if (same && code == 0) code = Code(HostSyncDirectoriesOf(replacement.path, replacement.path));
  return code;
}

// Before a call other than the rename that completes a replacement.
DosCode Settle() {
  const DosCode code = CarryOutHeldDelete();
  FinishWritten();
  return code;
}

// The handle `opened` by the kept file's name still reaches the kept file.
DosCode StillHoldsKept(HostHandle opened) {
  FileIdentity named, held;
  DosCode code = Code(HostIdentityOf(opened, &named));
  if (code == 0) code = Code(HostIdentityOf(kept.host, &held));
  if (code != 0) return code;
  return named.volume == held.volume && named.index == held.index ? 0 : kAccessDenied;
}

// Moves the file `from` through a handle of its own, over the file at `to` when `replacing`; a
// replacement of the file read takes its security.
DosCode MoveOpened(const FullPath& from, const EntrySecurity& holder, const std::string& to,
                   bool replacing) {
  const bool carries = replacing && replacement.wasRead;
  const bool renamesKept = kept.host != nullptr && from.path == kept.path;
  HostHandle host = nullptr;
  DosCode code = Code(HostOpenToMove(from.path, carries, &host));
  if (code != 0) return code;
  code = CheckOpenedEntry(holder, host);
  if (code == 0 && renamesKept) code = StillHoldsKept(host);
  if (code == 0 && carries) HostGiveSecurity(host, replacement.security);
  if (code == 0) code = Code(HostRenameOpened(host, to, replacing));
  HostClose(host);
  return code;
}

}  // namespace

DosCode CarryOutHeldDelete() {
  if (!replacement.pending) return 0;
  const DosCode code = CarryOutDelete();
  replacement.pending = false;
  ReleaseEnds();
  return code;
}

DosCode ChangeDirectory(Text path) {
  const DosCode code = Settle();
  return code != 0 ? code : ChangeDriveAndDirectory(path);
}

DosCode MakeDirectory(Text path) {
  FullPath full;
  EntrySecurity holder;
  DosCode code = Settle();
  if (code == 0) code = Locate(path, &full, &holder);
  if (code != 0) return code;
  uint32_t attributes = 0;
  if (HostAttributes(full.path, &attributes) == 0) return kAccessDenied;
  return Code(HostMakeDirectory(full.path));
}

DosCode OpenFileToRead(Text name, FileHandle* handle) {
  FullPath full;
  EntrySecurity holder;
  DosCode code = Settle();
  if (code == 0) code = Locate(name, &full, &holder);
  HostHandle host = nullptr;
  if (code == 0) code = OpenCode(OpenToRead(full.path, &host));
  if (code != 0) return code;
  code = CheckOpened(host, false, holder);
  if (code != 0) {
    HostClose(host);
    return code;
  }
  RememberRead(host);
  return HandOut(host, "", handle);
}

DosCode CreateFile(Text name, FileHandle* handle) {
  FullPath full;
  EntrySecurity holder;
  DosCode code = Settle();
  if (code == 0) code = Locate(name, &full, &holder);
  if (code != 0) return code;
  HostHandle host = nullptr;
  code = OpenCode(HostCreateNew(full.path, &host));
  if (code == 0) code = CheckCreated(host);
  if (code == kAccessDenied) {
    uint32_t attributes = 0;
    // Taken by an existing name: a file is emptied, anything else refused.
    if (HostAttributes(full.path, &attributes) == 0) code = EmptyExisting(full.path, holder, &host);
  }
  if (code != 0) return code;
  return HandOut(host, full.path, handle);
}

DosCode ReadFromFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  *got = 0;
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (Writing(*slot)) return kAccessDenied;
  return Code(HostRead(slot->host, into, count, got));
}

DosCode WriteToFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken) {
  *taken = 0;
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (!Writing(*slot)) return kAccessDenied;
  const DosCode code = Code(HostWrite(slot->host, bytes, count, taken));
  // A full disk takes what it can and reports nothing more, as DOS does.
  return code == kDiskFull ? 0 : code;
}

DosCode CloseFile(FileHandle handle) {
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  // The bytes are durable before the close returns.
  const DosCode code = Writing(*slot) ? Code(HostFlush(slot->host)) : 0;
  FreeHandleSlot(static_cast<int>(slot - slots));
  if (code != 0 || !Writing(*slot)) {
    HostClose(slot->host);
    return code;
  }
  FinishWritten();
  kept = KeptFile{slot->host, slot->writtenPath};
  return 0;
}

DosCode DeleteFile(Text name) {
  FullPath full;
  EntrySecurity holder;
  DosCode code = CarryOutHeldDelete();
  if (code == 0) code = Locate(name, &full, &holder);
  if (full.path == kept.path) FinishWritten();
  HostHandle host = nullptr;
  if (code == 0) code = Code(HostOpenToMove(full.path, false, &host));
  if (code != 0) return code;
  FileIdentity identity = {};
  code = CheckOpened(host, true, holder);
  if (code == 0) code = Code(HostIdentityOf(host, &identity));
  HostClose(host);
  if (code != 0) return code;
  // The file stays until the rename that may follow replaces it, or the next call removes it;
  // meanwhile a console close waits.
  HoldEnds();
  replacement = Replacement{true, full.path, WasRead(identity), lastRead.security, identity};
  return 0;
}

DosCode RenameFile(Text name, Text newName) {
  FullPath from;
  FullPath to;
  EntrySecurity holder, newHolder;
  const DosCode toCode = Locate(newName, &to, &newHolder);
  const bool completes = toCode == 0 && replacement.pending && to.path == replacement.path;
  DosCode code = completes ? 0 : CarryOutHeldDelete();
  uint32_t attributes = 0;
  if (code == 0) code = Locate(name, &from, &holder);
  if (code == 0) code = Code(HostAttributes(from.path, &attributes));
  if (code == 0) code = toCode;
  if (code == 0 && to.drive != from.drive) code = kNotSameDevice;
  // A file renamed onto its own name finds that name taken, as DOS does (the system would not).
  if (code == 0 && to.path == from.path) code = kAccessDenied;
  if (code == 0 && completes) code = StillHolds(to.path, replacement.identity);
  if (code == 0) code = MoveOpened(from, holder, to.path, completes);
  FinishWritten();
  if (code == 0) code = Code(HostSyncDirectoriesOf(from.path, to.path));
  // A replacement that failed leaves the old file in place.
  replacement.pending = false;
  ReleaseEnds();
  return code;
}

DosCode RenameReplacing(Text from, Text to) {
  FullPath source, destination;
  EntrySecurity sourceHolder, destinationHolder;
  uint32_t attributes = 0;
  DosCode code = Settle();
  if (code == 0) code = Locate(from, &source, &sourceHolder);
  if (code == 0) code = Locate(to, &destination, &destinationHolder);
  if (code == 0) code = Code(HostAttributes(source.path, &attributes));
  if (code == 0 && destination.drive != source.drive) code = kNotSameDevice;
  if (code == 0) code = CheckEntryAt(sourceHolder, source.path);
  if (code == 0) code = Replaceable(destination.path, destinationHolder);
  if (code == 0) code = Code(HostRenameReplacing(source.path, destination.path));
  if (code == 0) code = Code(HostSyncDirectoriesOf(source.path, destination.path));
  return code;
}

// One after another: each close flushes its own file.
void CloseFiles(const FileHandle* handles, uint16_t count, DosCode* codes) {
  for (uint16_t i = 0; i < count; ++i) codes[i] = CloseFile(handles[i]);
}

DosCode FileSizeOf(FileHandle handle, uint64_t* size) {
  OpenFileSlot* slot = SlotOf(handle);
  return slot == nullptr ? kInvalidHandle : Code(HostFileSize(slot->host, size));
}

DosCode SeekFile(FileHandle handle, uint64_t offset) {
  OpenFileSlot* slot = SlotOf(handle);
  return slot == nullptr ? kInvalidHandle : Code(HostSeek(slot->host, offset));
}

void SetFileDateTime(FileHandle handle, DosDateTime stamp) {
  OpenFileSlot* slot = SlotOf(handle);
  CalendarTime local;
  if (slot != nullptr && CalendarOfDosTime(stamp, &local)) HostSetWriteTime(slot->host, local);
}
