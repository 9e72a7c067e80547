// Taking over the host's interruptions at start, and the two ways the program ends.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/console_break.h"
#include "platform/disk_services.h"
#include "platform/posix/file_handles.h"
#include "platform/posix/host_calls.h"
#include "platform/posix/terminal_handover.h"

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

char HexDigit(unsigned value) {
  return "0123456789ABCDEF"[value & 15];
}

void PutHex(char* at, uint16_t value) {
  for (int i = 0; i < 4; ++i) at[i] = HexDigit(value >> (12 - 4 * i));
}

}  // namespace

void TakeOverErrorHandling() {
  Handle(SIGINT, OnInterrupt);
  Handle(SIGTERM, OnTermination);
  Handle(SIGHUP, OnTermination);
  signal(SIGPIPE, SIG_IGN);
}

void EndProgram(uint8_t status) {
  FlushOpenHandles();
  ReleaseTerminal();
  exit(status);
}

void StopWithRunError(DosCode code, uint16_t sourceFile, uint16_t line) {
  FlushOpenHandles();
  // The terminal first, so the report shows on the screen as the operator's shell has it.
  ReleaseTerminal();
  char report[] = "Runtime error 000 at 0000:0000.\r\n";
  report[14] = static_cast<char>('0' + code / 100 % 10);
  report[15] = static_cast<char>('0' + code / 10 % 10);
  report[16] = static_cast<char>('0' + code % 10);
  PutHex(report + 21, sourceFile);
  PutHex(report + 26, line);
  size_t written = 0;
  HostWrite(STDOUT_FILENO, report, sizeof report - 1, &written);  // nowhere to report a failure
  exit(code);
}
