// The process's error handling, its standard output and error and its end, through the Windows
// API, seen without <windows.h>.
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
