// The one rule that decides which entries of the host the layer uses.
#include "platform/posix/disk_trust.h"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/disk_host_calls.h"

namespace {

bool OthersMayWrite(const struct stat& directory) {
  return (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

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

int TrustOf(int directory, const struct stat& entry) {
  if (S_ISLNK(entry.st_mode) && entry.st_nlink > 1) return EACCES;
  // Root's and the running user's entries with one name count wherever they are, unlooked at.
  if (OwnedByUs(entry) && !HasOtherNames(entry)) return 0;
  struct stat holder;
  const int error = HostStat(directory, &holder);
  if (error != 0) return error;
  const bool owners = OwnedByUs(entry) || entry.st_uid == holder.st_uid;
  if (OthersMayWrite(holder)) return owners && !HasOtherNames(entry) ? 0 : EACCES;
  return owners || !S_ISLNK(entry.st_mode) ? 0 : EACCES;
}

int ReusableDirectory(int holder, const struct stat& found) {
  if (OwnedByUs(found)) return 0;
  struct stat status;
  const int error = HostStat(holder, &status);
  if (error != 0) return error;
  return found.st_uid == status.st_uid ? 0 : EACCES;
}

bool OthersMayChange(const struct stat& file) {
  return (file.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}
