// The stop role on Windows: taking over the host's error handling at start, and the two ways the
// program ends, each handing the console and the error mode back first.
#include "platform/backend.h"
#include "platform/run_error_report.h"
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

// A window of the program's own closes with it: what it shows is left to be read first.
[[noreturn]] void HandBackAndExit(uint8_t status) {
  ReleaseEnds();
  ReleaseConsole();
  HandBackHostErrors();
  if (ConsoleIsOwnWindow()) WaitForKeyBeforeClosing();
  ExitProcessWith(status);
}

// One line on standard error and exit status 1, for a start that cannot go on.
[[noreturn]] void RefuseStart(const char* line) {
  WriteStandardError(line, LengthOf(line));
  WriteStandardError("\r\n", 2);
  HandBackAndExit(kStartFailedStatus);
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

void EndProgram(uint8_t status) {
  SettleDisk();
  EndUnclosed();
  HandBackAndExit(status);
}

void StopWithRunError(DosCode code, uint16_t sourceFile, uint16_t check) {
  // What was written reaches its file; a file a full disk stopped goes; a delete held is done.
  SettleDisk();
  EndUnclosed();
  // The console first, so the report shows on the screen as the operator's shell has it.
  ReleaseConsole();
  const Text report = RunErrorReport(code, sourceFile, check);
  WriteStandardOutput(report.bytes, report.length);
  HandBackAndExit(static_cast<uint8_t>(code));
}
