// What a native host gives the shared program role (native/program.cpp): the program's file held
// while it runs, and the host's own start of it.
#pragma once

#include <cstdint>

#include "platform/backend.h"

enum class HeldProgram : uint8_t {
  kMissing,  // no entry of that name
  kHeld,     // `file` reads the program
  kRefused,  // an entry that is neither started nor unpacked (said so where the host says why)
};

// Holds the program `path` open to read as the disk role's handle `file`, so that no other file
// takes its name while it runs, and the file unpacked is the one that was checked.
HeldProgram HoldProgram(Text path, FileHandle* file);

// Starts the held program with the command line, the console lent to it, and waits for its end;
// false when the host could not start it.
bool StartHeldProgram(Text path, FileHandle file, Text commandLine);

// The held program's file is closed: what the host still holds of the disk is settled.
void EndHeldProgram();
