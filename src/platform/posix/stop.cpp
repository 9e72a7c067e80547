// Taking over the host's interruptions at start (the signals themselves: stop_signals.cpp), and
// what the shared ends of the program (native/stop.cpp) stand on.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/native/stop_host.h"
#include "platform/posix/disk_drives.h"
#include "platform/posix/disk_handles.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_replacement.h"
#include "platform/posix/stop_signals.h"

namespace {

constexpr int StartFailedStatus = 1;

// A closed standard descriptor would be taken by the next file opened, which started programs
// and the run-error report would then write to.
void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) != fd) exit(StartFailedStatus);
}

[[noreturn]] void RefuseStart(const char* line, size_t length) {
  size_t written = 0;
  HostWrite(STDERR_FILENO, line, length, &written);
  exit(StartFailedStatus);
}

// A set-id run would work with another account's rights on a tree the running user chose.
void RefuseSetIdRun() {
  static const char kLine[] = "duskinst: refusing to run set-user-ID or set-group-ID\n";
  if (getuid() != geteuid() || getgid() != getegid()) RefuseStart(kLine, sizeof kLine - 1);
}

[[noreturn]] void NoWorkingDirectory() {
  static const char kLine[] = "duskinst: the working directory no longer exists\n";
  RefuseStart(kLine, sizeof kLine - 1);
}

}  // namespace

void TakeOverErrorHandling() {
  OpenClosedStandardDescriptors();
  RefuseSetIdRun();
  if (!StartDrives()) NoWorkingDirectory();
  HandleSignals();
}

void SettleFiles() {
  // A file still kept here is one in place (a configuration file before a break): it takes its
  // final mode.
  SettleDisk();
  EndUnclosed();
}

void WriteStandardOutput(const char* bytes, uint16_t length) {
  size_t written = 0;
  HostWrite(STDOUT_FILENO, bytes, length, &written);
}

void ExitProgram(uint8_t status) {
  exit(status);
}
