// Starting other programs through DOS's loader.
#include "platform/backend.h"
#include "platform/dos/disk_path.h"
#include "platform/dos/stop.h"

// Runs DOS's loader with our environment, this command tail (length byte, text, CR) and two
// blank file control blocks.
extern "C" void ExecProgram(const char* path, const void* tail);

namespace {

constexpr uint16_t kLongestCommandTail = 126;

// A command tail as DOS keeps it: length byte, the characters, CR.
struct CommandTail {
  uint8_t length;
  char bytes[kLongestCommandTail + 1];
};

}  // namespace

void RunProgram(Text path, Text commandLine) {
  DosPath program;
  if (!ToDosPath(path, program) || commandLine.length > kLongestCommandTail) return;
  CommandTail tail;
  tail.length = static_cast<uint8_t>(commandLine.length);
  for (uint16_t i = 0; i < commandLine.length; ++i) tail.bytes[i] = commandLine.bytes[i];
  tail.bytes[commandLine.length] = '\r';
  HandBackErrorHandling();  // the program meets its own errors and keys under DOS's handlers
  ExecProgram(program.bytes, &tail);
  ResumeErrorHandling();
}
