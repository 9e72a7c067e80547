// Reshaping the emulated drives for tests: further letters on host directories, and the start
// state again.
#pragma once

// Makes drive `letter` a drive whose root is `hostDirectory`, current directory at its root.
void MapDriveForTest(char letter, const char* hostDirectory);

// Back to the start state: C: alone, current, in the process's working directory.
void ResetDrivesForTest();
