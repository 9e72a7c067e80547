// The controlling terminal (/dev/tty) as a device: opened once, its modes saved, raw mode on and
// off, bytes in and out. Standard input and output are never used for the console.
#pragma once

#include <cstddef>

// Opens /dev/tty, saves its modes and enters raw mode. Without a terminal: one line on standard
// error and the program ends with exit status 1.
void TakeTerminal();

// No echo, no canonical input, no signals, no flow control, CR kept as CR.
void EnterRawMode();

// True from TakeTerminal or EnterRawMode until LeaveRawMode; async-signal-safe.
bool InRawMode();

// The saved modes again; async-signal-safe, and nothing when raw mode is not on.
void LeaveRawMode();

// Writes every byte (retrying after interruptions); async-signal-safe. Nothing without a terminal.
void WriteToTerminal(const char* bytes, size_t count);

constexpr int kNoByte = -1;        // nothing arrived in time, or a signal came first
constexpr int kTerminalGone = -2;  // end of input or a read error: the terminal hung up

// The next input byte (0-255) within the time given, kNoByte or kTerminalGone.
int ReadTerminalByte(int timeoutMilliseconds);

// Drops input the terminal holds but has not handed over.
void FlushTerminalInput();
