// The program role of a native host: the host starts the file; a DOS program it cannot start may
// be a self-unpacking archive, unpacked as that program would, and a missing COMMAND.COM is the
// layer's own command interpreter.
#include "platform/backend.h"
#include "platform/native/command_interpreter.h"
#include "platform/native/program_start.h"
#include "platform/native/self_unpacking_archive.h"

void RunProgram(Text path, Text commandLine) {
  FileHandle file = 0;
  const HeldProgram held = HoldProgram(path, &file);
  if (held == HeldProgram::kMissing && NamesCommandInterpreter(path))
    RunCommandInterpreter(commandLine);
  if (held != HeldProgram::kHeld) return;
  // The file held is the one unpacked.
  if (!StartHeldProgram(path, file, commandLine)) UnpackIfSelfUnpackingArchive(path, file);
  CloseFile(file);
  EndHeldProgram();
}
