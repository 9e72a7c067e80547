// The two ways a native program ends, the console handed back before the process goes.
#include "platform/backend.h"
#include "platform/native/stop_host.h"
#include "platform/run_error_report.h"

void EndProgram(uint8_t status) {
  SettleFiles();
  ReleaseConsole();
  ExitProgram(status);
}

void StopWithRunError(DosCode code, uint16_t sourceFile, uint16_t check) {
  SettleFiles();
  // The console first, so the report shows on the screen as the operator's shell has it.
  ReleaseConsole();
  const Text report = RunErrorReport(code, sourceFile, check);
  WriteStandardOutput(report.bytes, report.length);
  ExitProgram(static_cast<uint8_t>(NumberOf(code)));
}
