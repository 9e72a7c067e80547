// The one rule that decides which entries of the host the layer uses.
#include "platform/posix/disk_trust.h"

#include <unistd.h>

#include "platform/posix/disk_host_calls.h"

namespace {

bool OwnedByUs(const struct stat& entry) {
  return entry.st_uid == 0 || entry.st_uid == RunningUser();
}

// A directory's link count counts its subdirectories; any other entry's counts its names.
bool HasOtherNames(const struct stat& entry) {
  return !S_ISDIR(entry.st_mode) && entry.st_nlink > 1;
}

}  // namespace

uid_t RunningUser() {
  static const uid_t user = geteuid();
  return user;
}

HostError TrustOf(int directory, const struct stat& entry) {
  if (S_ISLNK(entry.st_mode) && entry.st_nlink > 1) return HostError::kRefused;
  // Root's and the running user's entries with one name count wherever they are, unlooked at.
  if (OwnedByUs(entry) && !HasOtherNames(entry)) return HostError::kNone;
  struct stat holder;
  const HostError error = HostStat(directory, &holder);
  if (error != HostError::kNone) return error;
  const bool owners = OwnedByUs(entry) || entry.st_uid == holder.st_uid;
  if (OthersMayChange(holder))
    return owners && !HasOtherNames(entry) ? HostError::kNone : HostError::kRefused;
  return owners || !S_ISLNK(entry.st_mode) ? HostError::kNone : HostError::kRefused;
}

HostError ReusableDirectory(int holder, const struct stat& found) {
  if (OwnedByUs(found)) return HostError::kNone;
  struct stat status;
  const HostError error = HostStat(holder, &status);
  if (error != HostError::kNone) return error;
  return found.st_uid == status.st_uid ? HostError::kNone : HostError::kRefused;
}

bool OthersMayChange(const struct stat& file) {
  return (file.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}
