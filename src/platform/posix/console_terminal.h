// The terminal console's device, the controlling terminal (/dev/tty): opened once, its modes
// saved, raw mode on and off, bytes in and out. Standard input and output are never used for it.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens /dev/tty and saves its modes. Without a terminal, on one that cannot place its cursor
// (TERM=dumb), or on one narrower than 80 columns or shorter than 10 rows: one line on standard
// error and the process ends with exit status 1.
void OpenTerminal();

// Gives up on the terminal before its screen was touched: "no terminal" and the reason on
// standard error, and the process ends with exit status 1.
[[noreturn]] void RefuseTerminal(int error);

// The terminal's size as found at the last OpenTerminal or LearnTerminalSize; 25 rows and 80
// columns where the terminal does not tell.
uint16_t TerminalRows();
uint16_t TerminalColumns();
// True where the terminal erases in its own default colour rather than the one set (GNU screen,
// whose background-colour erase is off by default, told by TERM or by its STY inside it): blank
// cells are then painted.
bool TerminalErasesInItsOwnColour();

// Asks the terminal for its size again (after it was lent, stopped and continued, or resized).
void LearnTerminalSize();

// No echo, no canonical input, no signals, no flow control, CR kept as CR. The flag and the
// modes change together, no signal between them. False when the terminal refused (errno tells).
bool EnterRawMode();

// True from EnterRawMode until LeaveRawMode; async-signal-safe.
bool InRawMode();

// The saved modes again, also over modes a started program set; async-signal-safe. Nothing
// without a terminal.
void LeaveRawMode();

// Gives the terminal's modes as found at the start to another terminal device.
void GiveSavedModesTo(int descriptor);

// Writes every byte (retrying after interruptions); async-signal-safe. Nothing without a terminal.
void WriteToTerminal(const char* bytes, size_t count);

constexpr int kNoByte = -1;        // nothing arrived in time, or a signal came first
constexpr int kTerminalGone = -2;  // end of input or a read error: the terminal hung up

// The next input byte (0-255) within the time given, kNoByte or kTerminalGone.
int ReadTerminalByte(int timeoutMilliseconds);

// Drops input the terminal holds but has not handed over.
void FlushTerminalInput();
