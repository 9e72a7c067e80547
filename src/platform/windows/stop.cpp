// The stop role on Windows: taking over the host's error handling at start, and what the shared
// ends of the program (native/stop.cpp) stand on, the console and the error mode handed back.
#include "platform/backend.h"
#include "platform/native/stop_host.h"
#include "platform/windows/console_host.h"
#include "platform/windows/disk_drives.h"
#include "platform/windows/disk_host_calls.h"
#include "platform/windows/disk_replacement.h"
#include "platform/windows/disk_written_files.h"
#include "platform/windows/stop_host.h"

namespace {

constexpr uint8_t kStartFailedStatus = 1;

uint16_t LengthOf(const char* text) {
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// One line on standard error and exit status 1, for a start that cannot go on.
[[noreturn]] void RefuseStart(const char* line) {
  WriteStandardError(line, LengthOf(line));
  WriteStandardError("\r\n", 2);
  ExitProgram(kStartFailedStatus);
}

}  // namespace

void TakeOverErrorHandling() {
  TakeOverHostErrors();
  if (!StartDrives())
    RefuseStart(HostCurrentDirectoryInCodePage()
                    ? "duskinst: the working directory is not on a drive letter"
                    : "duskinst: the working directory's name has characters a DOS name cannot "
                      "hold (outside code page 437)");
  if (!TakeConsole()) RefuseStart("duskinst: no console to run on");
}

void SettleFiles() {
  SettleDisk();
  EndUnclosed();
}

// A window of the program's own closes with it: what it shows is left to be read first.
void ExitProgram(uint8_t status) {
  ReleaseEnds();
  HandBackHostErrors();
  if (ConsoleIsOwnWindow()) WaitForKeyBeforeClosing();
  ExitProcessWith(status);
}
