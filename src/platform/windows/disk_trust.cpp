// The one rule that decides which entries of the system the layer uses.
#include "platform/windows/disk_trust.h"

#include "platform/windows/disk_errors.h"

namespace {

// Decides whether a path may be used by weighing each directory against the one that holds it,
// from the root down. Locate completes a name and checks the way to it, leaving the last
// directory's security in `holder`; CheckOpenedEntry or CheckEntryAt then weighs the entry itself
// against that.
constexpr size_t kRootLength = 3;  // "X:\"

bool Trusted(const EntrySecurity& holder, const EntrySecurity& entry) {
  if (!entry.hasOwner || entry.ownerIsTrusted) return true;
  // An owner who already controls the directory gains nothing by an entry of his own in it.
  if (holder.hasOwner && entry.owner == holder.owner) return true;
  return !holder.othersMayWrite && !entry.link;
}

bool Missing(SystemError error) {
  const DosCode code = DosCodeOfSystemError(error);
  return code == kFileNotFound || code == kPathNotFound;
}

// The security of each directory from the root to `end` in turn, each weighed in the one before.
DosCode CheckWayUpTo(const std::string& path, size_t end, EntrySecurity* reached) {
  if (HostEntrySecurityAt(path.substr(0, kRootLength), reached) != SystemError::kNone)
    return kPathNotFound;
  // For "C:\BBS\LORD\X" this weighs "C:\BBS", then "C:\BBS\LORD".
  for (size_t at = path.find('\\', kRootLength); at != std::string::npos && at <= end;
       at = path.find('\\', at + 1)) {
    EntrySecurity next;
    const SystemError error = HostEntrySecurityAt(path.substr(0, at), &next);
    // Where the way stops existing nothing is left to weigh, and `reached` keeps the last
    // directory found.
    if (error != SystemError::kNone) return Missing(error) ? kSuccess : kPathNotFound;
    if (!Trusted(*reached, next)) return kPathNotFound;
    *reached = next;
  }
  return kSuccess;
}

}  // namespace

DosCode CheckWayTo(const std::string& path, EntrySecurity* holder) {
  return CheckWayUpTo(path, path.rfind('\\'), holder);
}

DosCode CheckOpenedEntry(const EntrySecurity& holder, HostHandle entry) {
  EntrySecurity security;
  if (HostEntrySecurityOf(entry, &security) != SystemError::kNone) return kAccessDenied;
  return Trusted(holder, security) ? kSuccess : kAccessDenied;
}

DosCode CheckEntryAt(const EntrySecurity& holder, const std::string& path) {
  EntrySecurity security;
  if (HostEntrySecurityAt(path, &security) != SystemError::kNone) return kAccessDenied;
  return Trusted(holder, security) ? kSuccess : kAccessDenied;
}

DosCode CheckDirectory(const std::string& path) {
  EntrySecurity reached;
  // The added backslash makes the loop weigh the last directory too: "C:\BBS" ends at 6, where the
  // new one stands.
  return CheckWayUpTo(path + '\\', path.size(), &reached);
}

DosCode Locate(Text name, FullPath* full, EntrySecurity* holder) {
  const DosCode code = FullPathOf(name, full);
  return code != kSuccess ? code : CheckWayTo(full->path, holder);
}
