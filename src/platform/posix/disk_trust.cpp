// The one rule that decides which entries of the host the layer uses.
#include "platform/posix/disk_trust.h"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/disk_host_calls.h"

namespace {

bool OwnedByTrusted(const struct stat& entry, const struct stat& holder) {
  return entry.st_uid == 0 || entry.st_uid == geteuid() || entry.st_uid == holder.st_uid;
}

bool OthersMayWrite(const struct stat& directory) {
  return (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

int TrustOf(int directory, const struct stat& entry) {
  struct stat holder;
  const int error = HostStat(directory, &holder);
  if (error != 0) return error;
  if (OwnedByTrusted(entry, holder)) return 0;
  return OthersMayWrite(holder) || S_ISLNK(entry.st_mode) ? EACCES : 0;
}
