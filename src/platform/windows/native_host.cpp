// The host calls the shared native pieces are built on, over this layer's full paths.
#include "platform/native/native_host.h"

#include "platform/windows/disk_drives.h"
#include "platform/windows/disk_errors.h"
#include "platform/windows/disk_handles.h"
#include "platform/windows/disk_host_calls.h"
#include "platform/windows/disk_replacement.h"
#include "platform/windows/disk_trust.h"
#include "platform/windows/disk_written_files.h"

namespace {

constexpr size_t kRootLength = 3;  // "X:\"

// The existing entry `path` as a file to change: kAccessDenied for anything else or read-only.
DosCode ChangeableFile(const std::string& path) {
  uint32_t attributes = 0;
  const DosCode code = DosCodeOfSystemError(HostAttributes(path, &attributes));
  if (code != kSuccess) return code;
  return InPlaceOfAFile(attributes) && !(attributes & kReadOnlyAttribute) ? kSuccess
                                                                          : kAccessDenied;
}

// An older file of the name `path` is replaced, unless it is no file, read-only or refused by
// the trust rule.
DosCode Replaceable(const std::string& path, const EntrySecurity& holder) {
  const DosCode code = ChangeableFile(path);
  if (code == kFileNotFound) return kSuccess;
  return code != kSuccess ? code : CheckEntryAt(holder, path);
}

}  // namespace

DosCode LookUpEntry(Text path, EntryKind* kind, std::string* dosName) {
  FullPath full;
  EntrySecurity holder;
  DosCode code = CarryOutHeldDelete();
  if (code == kSuccess) code = Locate(path, &full, &holder);
  if (code != kSuccess) return code;
  *kind = EntryKind::kDirectory;
  if (full.path.size() == kRootLength) return kSuccess;
  uint32_t attributes = 0;
  code = DosCodeOfSystemError(HostFindEntry(full.path, &attributes, dosName));
  *kind = EntryKind::kMissing;
  if (code == kFileNotFound) {
    // A file still being written is there for DOS, though its name comes only at its close.
    if (IsBeingWritten(full.path)) {
      *kind = EntryKind::kFile;
      *dosName = full.path.substr(full.path.rfind('\\') + 1);
    }
    return kSuccess;
  }
  if (code != kSuccess) return code;
  // Another account's entry in a directory others can write is 5: it may have been planted.
  code = CheckEntryAt(holder, full.path);
  if (code != kSuccess) return code;
  if (attributes & kReparsePointAttribute)
    *kind = EntryKind::kOther;
  else
    *kind = attributes & kDirectoryAttribute ? EntryKind::kDirectory : EntryKind::kFile;
  return kSuccess;
}

// Each call of this disk role resolves its full path afresh and keeps nothing between calls but
// a delete held for a replacement, so an unpacking keeps nothing either but that: a file it
// removed last is gone when it ends. A reparse point on a member's way is met as every call of
// this role meets it.
void StartUnpacking() {}
void EndUnpacking() {
  CarryOutHeldDelete();
}

DosCode MakeDirectoryPath(Text path) {
  const std::string whole(path.bytes, path.length);
  for (size_t at = whole.find_first_of("\\/"); at != std::string::npos;
       at = whole.find_first_of("\\/", at + 1)) {
    const DosCode code = MakeDirectory(TextOfString(whole.substr(0, at)));
    if (code != kSuccess && code != kAccessDenied) return code;
  }
  const DosCode code = MakeDirectory(path);
  if (code != kAccessDenied) return code;
  EntryKind kind;
  std::string spelt;
  const DosCode looked = LookUpEntry(path, &kind, &spelt);
  return looked != kSuccess || kind == EntryKind::kDirectory ? looked : kPathNotFound;
}

bool NameSameEntry(Text first, Text second) {
  FullPath a, b;
  return FullPathOf(first, &a) == kSuccess && FullPathOf(second, &b) == kSuccess &&
         HostSameEntry(a.path, b.path);
}

DosCode RenameReplacing(Text from, Text to) {
  FullPath source, destination;
  EntrySecurity sourceHolder, destinationHolder;
  uint32_t attributes = 0;
  DosCode code = SettleDisk();
  if (code == kSuccess) code = Locate(from, &source, &sourceHolder);
  if (code == kSuccess) code = Locate(to, &destination, &destinationHolder);
  if (code == kSuccess) code = DosCodeOfSystemError(HostAttributes(source.path, &attributes));
  if (code == kSuccess && destination.drive != source.drive) code = kNotSameDevice;
  if (code == kSuccess) code = CheckEntryAt(sourceHolder, source.path);
  if (code == kSuccess) code = Replaceable(destination.path, destinationHolder);
  if (code == kSuccess)
    code = DosCodeOfSystemError(HostRenameReplacing(source.path, destination.path));
  if (code == kSuccess)
    code = DosCodeOfSystemError(HostSyncDirectoriesOf(source.path, destination.path));
  return code;
}

// One after another: each close flushes its own file.
void CloseFiles(const FileHandle* handles, uint16_t count, DosCode* codes) {
  for (uint16_t i = 0; i < count; ++i) codes[i] = CloseFile(handles[i]);
}

DosCode FileSizeOf(FileHandle handle, uint64_t* size) {
  OpenFileSlot* slot = SlotOf(handle);
  return slot == nullptr ? kInvalidHandle : DosCodeOfSystemError(HostFileSize(slot->host, size));
}

DosCode SeekFile(FileHandle handle, uint64_t offset) {
  OpenFileSlot* slot = SlotOf(handle);
  return slot == nullptr ? kInvalidHandle : DosCodeOfSystemError(HostSeek(slot->host, offset));
}

void SetFileDateTime(FileHandle handle, DosDateTime stamp) {
  OpenFileSlot* slot = SlotOf(handle);
  CalendarTime local;
  if (slot != nullptr && CalendarOfDosTime(stamp, &local)) HostSetWriteTime(slot->host, local);
}
