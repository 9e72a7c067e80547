// Calls for tests only: they reshape the emulated drives and make disk calls fail.
#pragma once

#include <cstdint>

#include "platform/disk_services.h"

// Makes drive `letter` a drive whose root is `hostDirectory`, current directory at its root.
void MapDriveForTest(char letter, const char* hostDirectory);

// Back to the start state: C: alone, current, in the process's working directory.
void ResetDrivesForTest();

// The fault switch, counting the file and directory calls of disk_services.h from now on: the
// `callNumber`th (1 is the next) fails with `code`; 0 makes none fail. With 101 only writes are
// counted, and the chosen write takes no byte, as on a full disk.
void SetDiskFaultForTest(uint32_t callNumber, DosCode code);

// The `callNumber`th file or directory call from now ends the process with SIGKILL.
void SetDiskKillForTest(uint32_t callNumber);

// The calls the switch has counted since it was last set.
uint32_t DiskCallsForTest();
