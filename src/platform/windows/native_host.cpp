// The host calls the shared native pieces are built on, over this layer's full paths.
#include "platform/native/native_host.h"

#include "platform/windows/disk_errors.h"
#include "platform/windows/disk_host.h"
#include "platform/windows/disk_paths.h"

namespace {

constexpr size_t kRootLength = 3;  // "X:\"

bool IsPlainFile(uint32_t attributes) {
  return (attributes & (kDirectoryAttribute | kReparsePointAttribute)) == 0;
}

// An older file of the destination's name is replaced, unless it is no plain file or read-only.
DosCode CheckReplaceable(const std::string& destination) {
  uint32_t attributes = 0;
  const DosCode code = DosCodeOfSystemError(HostAttributes(destination, &attributes));
  if (code == kFileNotFound) return 0;
  if (code != 0) return code;
  return IsPlainFile(attributes) && !(attributes & kReadOnlyAttribute) ? 0 : kAccessDenied;
}

}  // namespace

DosCode LookUpEntry(Text path, EntryKind* kind, std::string* dosName) {
  FullPath full;
  DosCode code = FullPathOf(path, &full);
  if (code != 0) return code;
  *kind = EntryKind::kDirectory;
  if (full.path.size() == kRootLength) return 0;
  uint32_t attributes = 0;
  code = DosCodeOfSystemError(HostFindEntry(full.path, &attributes, dosName));
  *kind = EntryKind::kMissing;
  if (code == kFileNotFound) return 0;
  if (code != 0) return code;
  if (attributes & kReparsePointAttribute)
    *kind = EntryKind::kOther;
  else
    *kind = attributes & kDirectoryAttribute ? EntryKind::kDirectory : EntryKind::kFile;
  return 0;
}

bool NameSameEntry(Text first, Text second) {
  FullPath a, b;
  return FullPathOf(first, &a) == 0 && FullPathOf(second, &b) == 0 && HostSameEntry(a.path, b.path);
}

DosCode RenameReplacing(Text from, Text to) {
  FullPath source, destination;
  uint32_t attributes = 0;
  DosCode code = FullPathOf(from, &source);
  if (code == 0) code = FullPathOf(to, &destination);
  if (code == 0) code = DosCodeOfSystemError(HostAttributes(source.path, &attributes));
  if (code == 0 && destination.drive != source.drive) code = kNotSameDevice;
  if (code == 0) code = CheckReplaceable(destination.path);
  if (code == 0) code = DosCodeOfSystemError(HostRenameReplacing(source.path, destination.path));
  if (code == 0) code = DosCodeOfSystemError(HostSyncDirectoriesOf(source.path, destination.path));
  return code;
}
