// The one rule that decides which entries of the host the layer uses.
#include "platform/posix/disk_trust.h"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/disk_host_calls.h"

namespace {

// A set-id run is refused at start, so the running user stays the same.
uid_t RunningUser() {
  static const uid_t user = geteuid();
  return user;
}

bool OthersMayWrite(const struct stat& directory) {
  return (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

int TrustOf(int directory, const struct stat& entry) {
  // Root's and the running user's entries count wherever they are, without a look at it.
  if (entry.st_uid == 0 || entry.st_uid == RunningUser()) return 0;
  struct stat holder;
  const int error = HostStat(directory, &holder);
  if (error != 0) return error;
  if (entry.st_uid == holder.st_uid) return 0;
  return OthersMayWrite(holder) || S_ISLNK(entry.st_mode) ? EACCES : 0;
}
