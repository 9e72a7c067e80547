// Which programs the layer starts, or unpacks as a self-unpacking archive: only those no account
// but their owner (and root) may have changed, as cron and sudo judge what they run.
#pragma once

#include <sys/stat.h>

enum class ProgramRefusal : unsigned char {
  kNone,
  kOthersMayChange,  // group- or other-writable
  kNoOwners,         // root, on a file system whose owners say nothing of who wrote it
};

// How a file system of the statfs type `type` keeps owners.
enum class OwnerKeeping : unsigned char {
  kKept,       // each file's own, as the kernel enforces them
  kMadeUp,     // one owner and one set of bits for all, the mount's (FAT, exFAT, NTFS drivers)
  kUnvouched,  // whatever a daemon or server reports, the kernel enforcing none (FUSE, SMB)
};
OwnerKeeping OwnerKeepingOf(long type);
// True when a directory of `mode` on a file system keeping owners so may have been written by
// accounts that its owner does not show: made-up bits that let others write, or a daemon's word.
bool WrittenByAnyone(OwnerKeeping keeping, mode_t mode);

// Why the program `program` of `directory` is not to be started, or kNone.
ProgramRefusal RefusalOf(int directory, const struct stat& program);

// The one line that tells the operator why: "not run: " and the reason.
const char* ReasonNotRun(ProgramRefusal refusal);
