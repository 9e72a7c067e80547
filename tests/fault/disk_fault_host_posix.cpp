// The fault switch's host calls on POSIX: SIGKILL, and the signal sent by kill as another
// process would send it.
#include <signal.h>
#include <unistd.h>

#include "fault/disk_fault_host.h"
#include "fault/disk_fault_switch.h"

void KillProcessForTest() {
  kill(getpid(), SIGKILL);
  _exit(137);  // not reached: SIGKILL is neither caught nor ignored
}

void SignalProcessForTest(int signalNumber) {
  kill(getpid(), signalNumber);
}

bool KilledBySwitch(int, int endingSignal) {
  return endingSignal == SIGKILL;
}
