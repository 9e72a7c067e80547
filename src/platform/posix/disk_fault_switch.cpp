// The test-only fault switch: counts the file and directory calls of the disk services and
// makes a chosen one fail with a chosen code, or end the process as a crash would.
#include "platform/posix/disk_fault_switch.h"

#include <signal.h>
#include <unistd.h>

#include "platform/posix/disk_errors.h"
#include "platform/posix/test_hooks.h"

namespace {

enum class FaultAction : uint8_t { kFail, kKill };

struct FaultSwitch {
  uint32_t counted;  // calls counted since the switch was set
  uint32_t target;   // the call that fails or kills; 0 for none
  DosCode code;
  FaultAction action;
};

FaultSwitch faultSwitch;

// A disk-full fault shows only at a write, so then only writes are counted.
bool Counts(DiskCall call) {
  return faultSwitch.action == FaultAction::kKill || faultSwitch.code != DiskFullCode ||
         call == DiskCall::kWrite;
}

}  // namespace

void SetDiskFaultForTest(uint32_t callNumber, DosCode code) {
  faultSwitch = FaultSwitch{0, callNumber, code, FaultAction::kFail};
}

void SetDiskKillForTest(uint32_t callNumber) {
  faultSwitch = FaultSwitch{0, callNumber, 0, FaultAction::kKill};
}

uint32_t DiskCallsForTest() {
  return faultSwitch.counted;
}

DosCode TakeDiskFault(DiskCall call) {
  if (!Counts(call)) return 0;
  if (++faultSwitch.counted != faultSwitch.target || faultSwitch.target == 0) return 0;
  if (faultSwitch.action == FaultAction::kKill) kill(getpid(), SIGKILL);
  return faultSwitch.code;
}
