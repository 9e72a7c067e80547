// Starting other programs, and the two ends of the installer: the plain end and the run-error
// stop.
#include "platform/disk_services.h"
#include "platform/dos/dos_call.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/error_handling.h"

extern "C" __attribute__((regparm(0))) void ExecProgram(const char* path,
                                                        const void* parameterBlock);

namespace {

constexpr uint16_t kLongestCommandTail = 126;
constexpr uint16_t kStandardOutput = 1;

// What DOS's loader is handed: environment 0 means a copy of ours.
struct ExecParameters {
  uint16_t environment;
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
};

// A command tail as DOS keeps it: length byte, the characters, CR.
struct CommandTail {
  uint8_t length;
  char bytes[kLongestCommandTail + 1];
};

// The unopened file control blocks a started program finds in its PSP.
constexpr uint8_t kBlankFcb[16] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

uint16_t OurSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

char* PutDecimal(char* at, uint16_t value, uint8_t digits) {
  for (uint8_t i = digits; i-- > 0; value /= 10) at[i] = static_cast<char>('0' + value % 10);
  return at + digits;
}

char* PutHex(char* at, uint16_t value) {
  for (uint8_t i = 4; i-- > 0; value >>= 4) at[i] = "0123456789ABCDEF"[value & 15];
  return at + 4;
}

char* PutText(char* at, Text text) {
  for (uint16_t i = 0; i < text.length; ++i) *at++ = text.bytes[i];
  return at;
}

uint8_t DigitsOf(uint16_t value) {
  uint8_t digits = 3;
  for (uint16_t limit = 1000; value >= limit && digits < 5; limit *= 10) ++digits;
  return digits;
}

}  // namespace

void RunProgram(Text path, Text commandLine) {
  DosPath program;
  if (!ToDosPath(path, program) || commandLine.length > kLongestCommandTail) return;
  CommandTail tail;
  tail.length = static_cast<uint8_t>(commandLine.length);
  for (uint16_t i = 0; i < commandLine.length; ++i) tail.bytes[i] = commandLine.bytes[i];
  tail.bytes[commandLine.length] = '\r';
  uint16_t segment = OurSegment();
  ExecParameters parameters{0,       OffsetOf(&tail),     segment, OffsetOf(kBlankFcb),
                            segment, OffsetOf(kBlankFcb), segment};
  ExecProgram(program.bytes, &parameters);
}

void EndProgram(uint8_t status) {
  HandBackErrorHandling();
  DosRegisters r{static_cast<uint16_t>(0x4C00 | status), 0, 0, 0, 0, 0};
  CallDos(&r);
  __builtin_unreachable();
}

void StopWithRunError(DosCode code, uint16_t sourceFile, uint16_t line) {
  char report[40];
  char* end = PutText(report, TextOf("Runtime error "));
  end = PutDecimal(end, code, DigitsOf(code));
  end = PutText(end, TextOf(" at "));
  end = PutHex(end, sourceFile);
  *end++ = ':';
  end = PutHex(end, line);
  end = PutText(end, TextOf(".\r\n"));
  DosRegisters r{0x4000, kStandardOutput, static_cast<uint16_t>(end - report), OffsetOf(report), 0,
                 0};
  CallDos(&r);
  EndProgram(static_cast<uint8_t>(code));
}
