// The process's error handling, its standard output and error, its end and the hold on a console
// close over a replacement, through the Windows API, seen without <windows.h>.
#pragma once

#include <cstdint>

// No system dialogue asks the operator about a device error (the call fails instead), and the
// console's Ctrl-C, Ctrl-Break and close reach the installer.
void TakeOverHostErrors();

// The error mode as found.
void HandBackHostErrors();

// Nothing to report a failure to: a failed write is dropped.
void WriteStandardOutput(const char* bytes, uint16_t length);
void WriteStandardError(const char* bytes, uint16_t length);

[[noreturn]] void ExitProcessWith(uint8_t status);

// From a delete until the rename that may follow it, a console close waits before it ends the
// program, so the old list is never gone without the new one named. Released by the next disk
// call of any kind (the rename among them), a program's run, or the end.
void HoldEnds();
void ReleaseEnds();
