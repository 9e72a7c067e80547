// What a native host gives the shared ends of the program (native/stop.cpp).
#pragma once

#include <cstdint>

// Every file the program wrote reaches its name, a delete still held is carried out, and a file
// a full disk stopped goes.
void SettleFiles();

// Nothing to report a failure to: a failed write is dropped.
void WriteStandardOutput(const char* bytes, uint16_t length);

// Ends the process with `status`, what the host took at the start handed back.
[[noreturn]] void ExitProgram(uint8_t status);
