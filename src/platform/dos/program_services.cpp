// Starting other programs, and the two ends of the installer: the plain end and the run-error
// stop.
#include "platform/disk_services.h"
#include "platform/dos/dos_call.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/error_handling.h"

// Runs DOS's loader with our environment, this command tail (length byte, text, CR) and two
// blank file control blocks.
extern "C" void ExecProgram(const char* path, const void* tail);

namespace {

constexpr uint16_t kLongestCommandTail = 126;
constexpr uint16_t kStandardOutput = 1;

// A command tail as DOS keeps it: length byte, the characters, CR.
struct CommandTail {
  uint8_t length;
  char bytes[kLongestCommandTail + 1];
};

// The run-error report, its numbers filled in where the zeros stand.
char report[] = "Runtime error 000 at 0000:0000.\r\n";
constexpr uint8_t kCodeAt = 14;
constexpr uint8_t kSourceFileAt = 21;
constexpr uint8_t kLineAt = 26;

// Digits of `value` in `base`, most significant first, leading zeros kept.
void PutDigits(char* at, uint16_t value, uint16_t base, uint8_t digits) {
  for (uint8_t i = digits; i-- > 0; value /= base) at[i] = "0123456789ABCDEF"[value % base];
}

}  // namespace

void RunProgram(Text path, Text commandLine) {
  DosPath program;
  if (!ToDosPath(path, program) || commandLine.length > kLongestCommandTail) return;
  CommandTail tail;
  tail.length = static_cast<uint8_t>(commandLine.length);
  for (uint16_t i = 0; i < commandLine.length; ++i) tail.bytes[i] = commandLine.bytes[i];
  tail.bytes[commandLine.length] = '\r';
  ExecProgram(program.bytes, &tail);
}

void EndProgram(uint8_t status) {
  HandBackErrorHandling();
  DosCall(static_cast<uint16_t>(0x4C00 | status), 0, 0, 0);
  __builtin_unreachable();
}

// Every code this system reports is below 1000, so three digits always hold it.
void StopWithRunError(DosCode code, uint16_t sourceFile, uint16_t line) {
  PutDigits(report + kCodeAt, code, 10, 3);
  PutDigits(report + kSourceFileAt, sourceFile, 16, 4);
  PutDigits(report + kLineAt, line, 16, 4);
  DosCall(0x4000, OffsetOf(report), sizeof report - 1, kStandardOutput);
  EndProgram(static_cast<uint8_t>(code));
}
