// The programs the layer starts: who may have changed them.
#include "platform/posix/program_trust.h"

#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_trust.h"

namespace {

// The statfs types of file systems that keep no owners of their own.
constexpr long kMsdos = 0x4d44;
constexpr long kExfat = 0x2011bab0;
constexpr long kNtfs = 0x5346544e;
constexpr long kNtfs3 = 0x7366746e;
constexpr long kFuse = 0x65735546;
constexpr long kSmb = 0x517b;
constexpr long kCifs = 0xff534d42;
constexpr long kSmb2 = 0xfe534d42;
constexpr long kVirtualBoxShare = 0x786f4256;

// On a file system that keeps no owners, every entry shows the mount's owner, whoever wrote it.
bool OthersMayHaveWritten(int directory) {
  long type = 0;
  struct stat holder;
  if (HostFileSystemType(directory, &type) != HostError::kNone ||
      HostStat(directory, &holder) != HostError::kNone)
    return true;
  return WrittenByAnyone(OwnerKeepingOf(type), holder.st_mode);
}

}  // namespace

OwnerKeeping OwnerKeepingOf(long type) {
  switch (type) {
    case kMsdos:
    case kExfat:
    case kNtfs:
    case kNtfs3:
      return OwnerKeeping::kMadeUp;
    case kFuse:
    case kSmb:
    case kCifs:
    case kSmb2:
    case kVirtualBoxShare:
      return OwnerKeeping::kUnvouched;
    default:
      return OwnerKeeping::kKept;
  }
}

bool WrittenByAnyone(OwnerKeeping keeping, mode_t mode) {
  if (keeping == OwnerKeeping::kKept) return false;
  return keeping == OwnerKeeping::kUnvouched || (mode & (S_IWGRP | S_IWOTH)) != 0;
}

ProgramRefusal RefusalOf(int directory, const struct stat& program) {
  if (OthersMayChange(program)) return ProgramRefusal::kOthersMayChange;
  if (RunningUser() == 0 && OthersMayHaveWritten(directory)) return ProgramRefusal::kNoOwners;
  return ProgramRefusal::kNone;
}

const char* ReasonNotRun(ProgramRefusal refusal) {
  return refusal == ProgramRefusal::kOthersMayChange
             ? " not run: another account may change it"
             : " not run: the drive keeps no owners, anyone may have written it";
}
