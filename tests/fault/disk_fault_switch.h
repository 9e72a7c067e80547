// The fault switch: it counts the file and directory calls of backend.h that the program makes
// (not those of a program it starts) and makes a chosen one fail with a chosen code, or end the
// process as a crash would. Linking this library puts it in front of the backend's calls (the
// linker's --wrap); the product itself has no switch. Its host calls are disk_fault_host.h's.
#pragma once

#include <cstdint>

#include "platform/dos_codes.h"

// From now on the `callNumber`th call (1 is the next) fails with `code`; 0 makes none fail. With
// kDiskFull only writes are counted, and the chosen write takes no byte, as on a full disk.
void SetDiskFaultForTest(uint32_t callNumber, DosCode code);

// The `callNumber`th file or directory call from now ends the process outright: SIGKILL on
// POSIX, TerminateProcess on Windows.
void SetDiskKillForTest(uint32_t callNumber);

// Whether a child process that ended with `exitStatus` or `endingSignal` was ended by the
// switch's kill (defined with the host's kill, disk_fault_host_*.cpp).
bool KilledBySwitch(int exitStatus, int endingSignal);

// The `callNumber`th file or directory call from now first sends the process `signalNumber`, as
// if from outside, then goes ahead.
void SetDiskSignalForTest(uint32_t callNumber, int signalNumber);

// The calls the switch has counted since it was last set.
uint32_t DiskCallsForTest();
