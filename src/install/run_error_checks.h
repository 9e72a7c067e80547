// The core's run-error checks: the number of each of its source files that stops with run
// errors, where each check stops, and the check that turns a failed backend call into that stop.
#pragma once

#include <cstdint>

#include "platform/backend.h"

// The number of each source file that stops with run errors, the first half of the report's
// location ("at FFFF:CCCC"). One list, so that no two files share a number; a new file takes the
// next one.
enum SourceFile : uint16_t {
  kHostListSource = 4,
  kHostDirectorySource = 5,
  kNewInstallationSource = 6,
  kUninstallSource = 7,
};

// Where a check stops: its source file and its own number in that file, the report's "CCCC".
// Each file lists its checks' numbers in one place; a number stays with its check wherever the
// code moves, a new check takes the next free one and none is given to another.
struct RunErrorLocation {
  uint16_t sourceFile;
  uint16_t check;
};

// The check that follows every disk operation whose result the caller does not test itself.
inline void Check(DosCode code, RunErrorLocation location) {
  if (code != kSuccess) StopWithRunError(code, location.sourceFile, location.check);
}
