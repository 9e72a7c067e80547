// The fault switch's host calls on Windows: TerminateProcess, as Task Manager or wine's kill
// ends a process, and a signal raised through the C library, Windows' only signals.
#include <windows.h>

#include <csignal>

#include "fault/disk_fault_host.h"
#include "fault/disk_fault_switch.h"

namespace {

constexpr UINT kKilledStatus = 137;  // as a POSIX shell reports a process SIGKILL ended

}  // namespace

void KillProcessForTest() {
  TerminateProcess(GetCurrentProcess(), kKilledStatus);
  ExitProcess(kKilledStatus);  // not reached: the process ends within TerminateProcess
}

void SignalProcessForTest(int signalNumber) {
  std::raise(signalNumber);
}

bool KilledBySwitch(int exitStatus, int) {
  return exitStatus == static_cast<int>(kKilledStatus);
}
