// The backend contract: every function a backend supplies, and every obligation it keeps. The
// core and the shared platform layer (break_flag, console_break, console_lines, key_reader,
// run_error_report, text_screen; native/ for the hosts that lack DOS's programs) are built on
// these alone; the build links exactly one backend. posix/, dos/ and windows/ define each function
// in the file of its role (console, keyboard, disk, program, stop), but for what native/ keeps
// once for the native hosts (RunProgram, EndProgram, StopWithRunError, the drive part of
// ChangeDirectory) over the few host calls of its *_host.h headers; the worked example of the
// console and keyboard roles, hand-over included, is tests/support/scripted_console.cpp.
// "Writing a backend", at the end, says what a new one takes.
//
// The roles stand on this header alone, so one backend's console and keyboard roles may be linked
// with another's disk, program and stop roles (the tests run their scripted console with the
// POSIX and the Windows disk roles): what a role needs of another it asks through the calls here
// (ReleaseConsole, LendConsole, ReclaimConsole, RaiseBreak), not through the other's files.
//
// The shared layer keeps the rules every backend would otherwise repeat: a pending Ctrl-Break
// ends the program after each text is shown and after each key is read (ActOnBreak: typed-ahead
// keys dropped, "^C" CR LF, exit status 255); WriteLine is WriteText and CR LF; the run-error
// report's text is RunErrorReport's.
//
// The functions have C linkage, so the DOS backend's assembly and the tests' link-time wraps
// name them plainly. So none may bear the name of a function a host's system library exports
// (kernel32's ReadFile and WriteFile would clash at link time), and CreateFile and DeleteFile,
// macros of <windows.h>, mean these only where that header is not included.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"
#include "platform/dos_codes.h"

// ---- Console: the PC's 80x25 colour text screen. No console operation fails or gives a code.
extern "C" {

// Once, at start, after TakeOverErrorHandling and before every other console call. A graphics
// mode is replaced by 80x25 colour text. The starting colour is the attribute under the cursor
// with bit 7 (blink) cleared, or 0x07 where the host cannot tell; its background stays for the
// whole run (DosConsole.* on DOS, WindowsBuild.TheColourUnderTheCursorGivesTheRunItsBackground).
// Where there is no console to take (no terminal, no console window), the program is refused
// before anything is shown: one line on standard error, exit status 1, here, or already in
// TakeOverErrorHandling where the break hook needs the console (a console control handler).
//
// A console that is a window or a frame buffer rather than DOS's screen keeps what DOS's screen
// gives for nothing. On a device smaller than 80x25 the cursor's row, and the rows above it as
// far as the device reaches, stay in view (a terminal shows the rows about the cursor, a window
// over an 80x25 buffer scrolls to it); one that cannot (a terminal narrower than 80 columns or
// shorter than 10 rows) is refused here as above. A started program's output shows inside the
// 80x25 screen and is kept in the console's picture of it. A picture the device loses (a resize,
// a repaint, a continue after a stop) is drawn again from that picture, with no call of the core,
// by the next output or key wait at the latest. Typed characters reach WaitForKeyPress as their
// code page 437 bytes; one the code page lacks is no key. The cases are the hosts' own: on a
// terminal MenuOnTerminal.WithoutATerminalOneLineOnStandardErrorAndStatus1, the
// InstallationOnTerminalSizes tests and TerminalResized (tests/e2e); on a console window
// WindowsBuild.WithoutAConsoleOneLineOnStandardErrorAndStatus1 and
// WindowsBuild.StartsAWindowsProgramWithTheConsoleLentToIt (tests/windows).
void ConsoleInit();

// Blank screen in the current colour, cursor top left.
void ClearScreen();

// Sets the foreground (2, 3, 15): attribute = (attribute AND 0x70) OR colour.
void SetTextColour(uint8_t colour);

// Shows the bytes at the cursor before it returns, each as its code page 437 glyph in the current
// colour, except BEL (beeps), BS (one column left, not past the first, erasing nothing), CR (first
// column) and LF (one row down). Past column 80 the cursor wraps to the next row; below row 25 the
// screen scrolls up, the new row blank in the current colour.
void ShowText(const char* bytes, uint16_t length);

// Hand-over, for a backend whose console holds the host's state (a terminal's modes, a console
// window's): its stop role calls ReleaseConsole at every end, its program role LendConsole and
// ReclaimConsole around a started program. DOS's screen and keys need none and define none.

// The console as ConsoleInit found it (modes, colours, cursor shown). Safe in a signal handler,
// on another thread (a console control handler that ends the program) and more than once.
void ReleaseConsole();

// As ReleaseConsole, for a started program, whose output shows inside the 80x25 screen.
void LendConsole();

// After a started program: the console taken again, its cursor where that program left it, the
// cells it drew kept.
void ReclaimConsole();
}

// ---- Keyboard.

// One key as the PC keyboard delivers it. An extended key (function, cursor and grey keys, Alt
// with a letter) has character 0 and its scan code, one of those below; the core ignores the
// scan code of any other key.
struct KeyPress {
  uint8_t character;
  uint8_t scanCode;
};

// The keys that the keyboards and the line editor agree on, by their PC character.
constexpr uint8_t kCtrlCKey = 3;      // Ctrl-C; the Ctrl-Break key raises a break (below)
constexpr uint8_t kBackspaceKey = 8;  // both the BS and the DEL byte of a terminal
constexpr uint8_t kEnterKey = 13;
constexpr uint8_t kEscKey = 27;

// The PC's scan codes of an extended key, alone and with a modifier: with several held, Alt
// counts before Ctrl, Ctrl before Shift.
struct ExtendedKeyScans {
  uint8_t plain, shift, ctrl, alt;
};
constexpr ExtendedKeyScans kFunctionKeyScans[12] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};  // F1 to F12
constexpr ExtendedKeyScans kHomeScans = {71, 71, 119, 151};
constexpr ExtendedKeyScans kUpScans = {72, 72, 141, 152};
constexpr ExtendedKeyScans kPageUpScans = {73, 73, 132, 153};
constexpr ExtendedKeyScans kLeftScans = {75, 75, 115, 155};
constexpr ExtendedKeyScans kRightScans = {77, 77, 116, 157};
constexpr ExtendedKeyScans kEndScans = {79, 79, 117, 159};
constexpr ExtendedKeyScans kDownScans = {80, 80, 145, 160};
constexpr ExtendedKeyScans kPageDownScans = {81, 81, 118, 161};
constexpr ExtendedKeyScans kInsertScans = {82, 82, 146, 162};
constexpr ExtendedKeyScans kDeleteScans = {83, 83, 147, 163};
// Alt with a letter a to z: that letter key's scan code (Alt+N 49, Alt+Q 16).
constexpr uint8_t kLetterScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint8_t kShiftTabScan = 15;
constexpr uint8_t kCtrlAtScan = 3;  // Ctrl-@, the NUL byte, reads as extended key 3

extern "C" {
// Waits for the next key, without echo. The Ctrl-Break key raises a break (RaiseBreak); so does
// Ctrl-C where it is the host's interrupt key (a terminal, the Windows console), and it then
// reads as character 3; DOS gives a Ctrl-C read through the BIOS as character 3 alone. A break
// raised while it waits must end the wait within 100 ms; the key then returned is not used.
KeyPress WaitForKeyPress();

// Drops every key typed ahead.
void DiscardTypeAhead();
}

// ---- Given by the shared layer to the backend.
extern "C" {

// Raises the Ctrl-Break flag (break_flag.cpp) and does nothing else, so a keyboard, a signal or
// interrupt handler and another thread (a console control handler) may all call it. Called from
// another thread, it wakes no wait: that backend ends its own pending WaitForKeyPress (an event
// beside the input).
void RaiseBreak();
}

// ---- Disk: DOS's file and directory services. Each call gives kSuccess or a DosCode.
//
// Names are DOS paths relative to the current drive and directory: "X:" first names drive X;
// "\" and "/" both separate; a leading separator starts at the drive's root; "." and ".." as DOS
// reads them (".." at a root: 3); names match without regard to the case of a to z, an exact
// match first; a name made anew is stored in upper case. A NUL byte in a path gives 3. The core
// passes at most 127 bytes (DOS's limit: its 128-byte name buffer with the NUL; DOS gives 3
// beyond it). A drive that does not exist gives 15 (DOS may give 3 outside ChangeDirectory).
// A device error fails the call with 150 + its number (dos_codes.h); the operator is not asked.
// The cases of these rules and of every call below: tests/contract/contract_test.cpp, by the
// rule each proves (e.g. "a NUL byte in a path is 3").
//
// The trust rule, on a host whose file system keeps owners (POSIX; Windows on NTFS, not FAT),
// for every entry the calls use (the list, the temporary, the configuration file, the module
// directory, the delivered files, each directory and link on the way, the programs started): in
// a directory that accounts other than its owner may write, an entry counts only when it is owned
// by the system's own accounts (root; SYSTEM, Administrators, TrustedInstaller), by the running
// user or by that directory's owner, and has no second name (a hard link is how another account
// names a file it does not own; a host where a second name needs the right to change the file,
// as Windows, need not look). In a directory only its owner may write, its entries are that
// owner's to decide, but a link or junction counts only as above wherever it lies. What the rule
// refuses fails as the DOS call would: 5 for a file, 3 for a directory or link on the way, a
// module directory not reused, a program not started. Its cases need other accounts, so they are
// the hosts' own: services/disk_new_files_test.cpp and the HostileHostTree and HostileAccount
// tests of e2e/ on POSIX, windows/unit/disk_security_test.cpp on Windows.
//
// Durability. A host with an atomic replacing rename makes a delete followed by a rename onto the
// deleted name one replacement: the delete is held until the rename replaces the old file in one
// call and the directory is synced, so a program killed between the two calls leaves the old
// file; a held delete no rename completes is carried out by the next call of any kind (its code
// that call's), RunProgram or either end (ContractTest.ADeleteLastOfAllIsCarriedOutAtEitherEnd).
// Such a host also writes a created file beside its name and renames it into place at its close,
// once its bytes are durable (until then the name holds the old file, and a new name opens to read
// as the file written so far), so every file the program writes is old or new, whole, at any
// instant a power cut may fall on; a temporary a cut left is never taken for the file and is
// removed when the file is next written. DOS has no such rename: its delete removes the file at
// once and its two calls leave the name empty between them.

using FileHandle = uint16_t;

extern "C" {
// Empty path: nothing, 0. "X:" first selects drive X (15 if none, nothing changed), "X:" alone
// ends there. A failing directory change gives 3 (a missing or non-directory name; 4 where the
// host has no handle left for its walk) and keeps the newly selected drive current. The current
// drive's directory is also where started programs run.
DosCode ChangeDirectory(Text path);

// 5 when the name exists (of any kind), 3 when the path to it does not.
DosCode MakeDirectory(Text path);

// Raw handles, as DOS hands them out: 5 to 19, the lowest free one first, so 15 files open at
// once, reading and writing in any mix (the core keeps two, the native unpacker 12 beside the
// archive it reads); no handle left: 4 (case "handles are 5 to 19, ..."). Only a regular file is
// opened; a directory, link or device in its place gives 5 (on DOS a device's name, CON or NUL,
// is that device in every directory, as DOS has it). The handles' codes: 6 for a handle not open,
// 5 for a read from a writing handle or a write to a reading one.
//
// An existing file, read only: 2 when missing, 3 when the path to it is.
DosCode OpenFileToRead(Text name, FileHandle* handle);
// Created, or an existing file of the name given up for an empty one, write only: 5 when it is
// read-only, 3 when the path is missing. A host that writes beside keeps the old file in place
// until the close (above). The file written is a fresh one, never the old one emptied: another name
// of the old file, and whoever holds it open, keeps its bytes and sees none of the new ones (DOS,
// where no one else holds a file, empties it); a host that keeps a file held open from being
// replaced (Windows) gives 5 instead, at the create or at the close. Over an existing name of
// another case the old spelling stays (cases "a create over an existing file makes a fresh one",
// "an existing file of any case is emptied by a create", "written beside: ...").
DosCode CreateFile(Text name, FileHandle* handle);
// Gives all `count` bytes unless the file ends first (`got` tells how many).
DosCode ReadFromFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got);
// A short write (fewer bytes taken than given, code 0) means the disk is full. No bytes: nothing
// happens. Every byte taken reaches the file, whatever end the program meets later; but a file
// that met a full disk and is still open at the end is removed there on a host that writes
// beside, so a failed run leaves no temporary filling the disk.
DosCode WriteToFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken);
// The bytes written are on the disk before it returns; a sync that fails gives its code (a
// device error, 150-162). A host may go on holding a written file after its close, and keep other
// programs from writing it meanwhile, until its rename, the next written file's close, any other
// call but a read, write, close or delete, RunProgram or the end.
DosCode CloseFile(FileHandle handle);

// 2 when missing, 3 when the path is, 5 when read-only or no file. The directory is on the disk
// before it returns (a failed sync: its code, as at a close), or, where the delete is held for a
// replacement (above), before the next call returns.
DosCode DeleteFile(Text name);

// 2 when `name` is missing, 3 when either path is, 5 when the new name exists (never replaced),
// 17 across drives. Both directories are on the disk before it returns. A rename onto the name
// that the call before deleted completes one replacement: nothing (no signal, no console's
// close) ends the program between the two, on a host with an atomic rename it replaces the old
// file in one call (one that fails leaves the old file in place), and on a host with owners the
// new file keeps the old one's owner, group and permission bits (set-id and sticky bits dropped),
// read through the descriptor it was read by. What the delete began ends at the next call of any
// kind, whatever it gives: the rename onto the deleted name completes it; any other (a failed
// delete or rename too, which carries out a held delete), RunProgram and the end end it without
// a replacement, and the rename after them is a rename of its own
// (ContractTest.AReplacementKeepsTheOwnerAndRightsOfTheFileRead; the ends held meanwhile:
// fault/replace_signal_test.cpp on POSIX).
DosCode RenameFile(Text name, Text newName);
}

// ---- Program.
extern "C" {
// Runs the file exactly as named (no PATH search, no default extension, no shell) with this
// command line, the same environment and current directory, and waits for it; the outcome is
// ignored and a failed start passes silently. The program has the console meanwhile, and the
// host's own break handling: its Ctrl-C ends it, not the installer. Where the host has no such
// file, "\COMMAND.COM" with "/C MOVE source target" still moves (native/command_interpreter); a
// DOS program holding a ZIP archive that the host cannot start is unpacked in the current
// directory as that program would (native/self_unpacking_archive). Both fallbacks are the native
// hosts' program role, native/program.cpp.
void RunProgram(Text path, Text commandLine);
}

// ---- Stop: the program's interruptions and its two ends.
extern "C" {
// First of all, at start: installs the break hook (a host's interrupt or Ctrl-Break calls
// RaiseBreak), and from here on a device error fails the call (150-162) instead of asking the
// operator. A host that cannot start (no working directory on a drive, a set-id run; no console,
// where the break hook needs it): one line on standard error, exit status 1.
void TakeOverErrorHandling();

// Ends the process with this status and no report; error handling and the console are handed
// back first.
[[noreturn]] void EndProgram(uint8_t status);

// The console handed back, then RunErrorReport's text on standard output (not the console), then
// the end with the code as status.
[[noreturn]] void StopWithRunError(DosCode code, uint16_t sourceFile, uint16_t check);
}

// ---- Writing a backend.
//
// Files: src/platform/HOST/ holds one file per role, console.cpp, keyboard.cpp, disk.cpp,
// program.cpp and stop.cpp, each defining its role's functions above; the helpers beside them
// carry the role's prefix and are named for what they hold (disk_handles, console_terminal), and
// those that make the host's own calls say so (windows/*_host). A host that lacks DOS's programs
// links native/ (DUSKINST_NATIVE_SHARED_SOURCES) and defines, instead of RunProgram, EndProgram,
// StopWithRunError and the drive part of ChangeDirectory, what native/ asks of it:
// native_host.h (HOST/native_host.cpp), program_start.h (HOST/program.cpp), stop_host.h
// (HOST/stop.cpp) and disk_directory_host.h (HOST/disk_drives.cpp, disk_directory_changes.cpp).
//
// Build: the program is main.cpp, the core (DUSKINST_CORE_SOURCES, compiled with
// DUSKINST_FREESTANDING_FLAGS), the shared layer (DUSKINST_PLATFORM_SHARED_SOURCES), all listed in
// src/sources.cmake beside the backend's own list, -Wall -Wextra without a warning; a native
// host's build includes cmake/duskinst_core.cmake and links its backend by add_duskinst_program.
// The core takes nothing of the host; a host with room sets no DUSKINST_TEXT_BUFFER_SIZE.
//
// Conformance: tests/contract/contract_test.cpp over the disk, program and stop roles, with the
// host's temporary trees and drive mapping (tests/support/temp_tree.h, drive_mapping.h), its
// contract/file_security.h and the list of the cases it still fails (contract/known_faults.h);
// then the core's text file and list tests (tests/install/text_file_test.cpp, host_list_test.cpp)
// and its dialogue tests (installation_dialogue_test.cpp, uninstall_dialogue_test.cpp) over the
// backend, with the host's dialogue runner (tests/support/dialogue_run.h). The console role's
// cases are the host's: a terminal's in tests/e2e and tests/console, a console window's in
// tests/windows. tests/windows/unit/CMakeLists.txt builds them all for a cross-built host.
