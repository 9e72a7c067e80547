// What a backend supplies: every function below, and nothing more. The core and the shared
// platform layer (key_reader, console_break, console_lines, run_error_report, text_screen) are
// built on these alone; a backend is picked at link time. posix/ and dos/ define each one in the
// file of its role (console.cpp, keyboard.cpp, disk.cpp, program.cpp, stop.cpp); the scripted
// console of the tests (tests/support/scripted_console.cpp) is the smallest worked example of the
// console and keyboard roles.
//
// Rules every backend would otherwise repeat are kept by the shared layer, not here: a pending
// Ctrl-Break ends the program after each text is shown and after each key is read (ActOnBreak),
// WriteLine is WriteText and CR LF, and the run-error report's text is RunErrorReport's.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"
#include "platform/dos_codes.h"

// Console: the 80x25 PC text screen. No operation fails.

// Once, before every other console operation: text mode, starting colour.
void ConsoleInit();

// Blank screen in the current colour, cursor top left.
void ClearScreen();

// Sets the foreground (2, 3, 15, ...): attribute = (attribute AND 0x70) OR colour.
void SetTextColour(uint8_t colour);

// Shows the bytes at the cursor before it returns; BEL, BS, CR and LF act, other bytes are
// glyphs. The screen scrolls up below the last row, the new row blank in the current colour.
void ShowText(const char* bytes, uint16_t length);

// Keyboard.

// One key as the PC keyboard delivers it: an extended key has character 0 and its scan code.
struct KeyPress {
  uint8_t character;
  uint8_t scanCode;
};

// The keys that the keyboards and the line editor must agree on, by their PC character.
constexpr uint8_t kCtrlCKey = 3;  // also what the Ctrl-Break key gives
constexpr uint8_t kBackspaceKey = 8;
constexpr uint8_t kEnterKey = 13;
constexpr uint8_t kEscKey = 27;

// Waits for the next key without echo. A Ctrl-Break (or Ctrl-C) on the way calls RaiseBreak.
KeyPress WaitForKeyPress();

// Drops every key typed ahead.
void DiscardTypeAhead();

// Disk: DOS file and directory services. Names are DOS paths relative to the current drive and
// directory; case does not matter. Each gives 0 or the DosCode of dos_codes.h.

using FileHandle = uint16_t;

// The buffer of each open text file. DOS leaves a file 128 bytes, and its build says so; a host
// with room fetches and hands over whole blocks of its own size, so it keeps no second buffer.
#ifdef DUSKINST_TEXT_BUFFER_SIZE
inline constexpr uint16_t kTextBufferSize = DUSKINST_TEXT_BUFFER_SIZE;
#else
inline constexpr uint16_t kTextBufferSize = 32 * 1024;
#endif

// Empty path: nothing, 0. "X:" first selects drive X (kInvalidDrive if none, nothing changed); a
// failing directory change (kPathNotFound) keeps the newly selected drive current.
DosCode ChangeDirectory(Text path);

// kAccessDenied when the name exists, kPathNotFound when the path to it does not.
DosCode MakeDirectory(Text path);

// Raw handles, as DOS hands them out. A short write (fewer bytes taken than given, code 0)
// means the disk is full.
DosCode OpenFile(Text name, FileHandle* handle);    // existing file, read only
DosCode CreateFile(Text name, FileHandle* handle);  // created or emptied, write only
DosCode ReadFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got);
DosCode WriteFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken);
DosCode CloseFile(FileHandle handle);

// kFileNotFound when missing, kAccessDenied when read-only.
DosCode DeleteFile(Text name);

// kAccessDenied when the new name exists; never replaces it.
DosCode RenameFile(Text name, Text newName);

// Program.

// Runs the file exactly as named with this command line, the same environment and current
// directory, and waits for it. The outcome is ignored; a failed start passes silently.
void RunProgram(Text path, Text commandLine);

// Stop: the program's interruptions and its two ends.

// Start-up: from here on a device error fails the call (150-162) instead of asking the
// operator, and a Ctrl-Break calls RaiseBreak.
void TakeOverErrorHandling();

// Ends the process with this status and no report; error handling is handed back first.
[[noreturn]] void EndProgram(uint8_t status);

// RunErrorReport's text on standard output, then ends with the code as status.
[[noreturn]] void StopWithRunError(DosCode code, uint16_t sourceFile, uint16_t line);
