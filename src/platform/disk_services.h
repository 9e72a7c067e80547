// DOS file, directory, program and stop services. Names are DOS paths relative to the current
// drive and directory; case does not matter. Every operation that can fail gives a DosCode.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"

// 0 for success, otherwise DOS numbering: 2 file not found, 3 path not found, 4 too many open
// files, 5 access denied, 15 no such drive, 150-162 device errors (150 + DOS device error).
using DosCode = uint16_t;
using FileHandle = uint16_t;

// Start-up: from here on a device error fails the call (150-162) instead of asking the
// operator, and a keyboard interruption ends the program with exit status 255.
void TakeOverErrorHandling();

// Empty path: nothing, 0. "X:" first selects drive X (15 if none, nothing changed); a failing
// directory change (3) keeps the newly selected drive current.
DosCode ChangeDirectory(Text path);

// 5 when the name exists, 3 when the path to it does not.
DosCode MakeDirectory(Text path);

// Raw handles, as DOS hands them out. A short write (fewer bytes taken than given, code 0)
// means the disk is full.
DosCode OpenFile(Text name, FileHandle* handle);    // existing file, read only
DosCode CreateFile(Text name, FileHandle* handle);  // created or emptied, write only
DosCode ReadFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got);
DosCode WriteFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken);
DosCode CloseFile(FileHandle handle);

// 2 when missing, 5 when read-only.
DosCode DeleteFile(Text name);

// 5 when the new name exists; never replaces it.
DosCode RenameFile(Text name, Text newName);

// Runs the file exactly as named with this command line, the same environment and current
// directory, and waits for it. The outcome is ignored; a failed start passes silently.
void RunProgram(Text path, Text commandLine);

// Ends the process with this status and no report; error handling is handed back first.
[[noreturn]] void EndProgram(uint8_t status);

// "Runtime error NNN at FFFF:LLLL." on standard output, then ends with the code as status.
// The location names the failed check: source file number and line, in hex.
[[noreturn]] void StopWithRunError(DosCode code, uint16_t sourceFile, uint16_t line);

// The check that follows every disk operation whose result the caller does not test itself.
inline void Check(DosCode code, uint16_t sourceFile, uint16_t line = __builtin_LINE()) {
  if (code != 0) StopWithRunError(code, sourceFile, line);
}
