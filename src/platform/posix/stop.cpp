// Taking over the host's interruptions at start, and the two ways the program ends.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/console_break.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/terminal_handover.h"
#include "platform/run_error_report.h"

namespace {

constexpr int SignalEndStatus = 255;

void OnInterrupt(int) {
  RaiseBreak();
}

void OnTermination(int) {
  ReleaseTerminal();
  _exit(SignalEndStatus);
}

void Handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a waiting key read returns, so the console sees the break at once.
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void TakeOverErrorHandling() {
  Handle(SIGINT, OnInterrupt);
  Handle(SIGTERM, OnTermination);
  Handle(SIGHUP, OnTermination);
  signal(SIGPIPE, SIG_IGN);
}

void EndProgram(uint8_t status) {
  ReleaseTerminal();
  exit(status);
}

void StopWithRunError(DosCode code, uint16_t sourceFile, uint16_t line) {
  // The terminal first, so the report shows on the screen as the operator's shell has it.
  ReleaseTerminal();
  const Text report = RunErrorReport(code, sourceFile, line);
  size_t written = 0;
  HostWrite(STDOUT_FILENO, report.bytes, report.length, &written);  // nowhere to report a failure
  exit(code);
}
