// The disk, program and stop services of the backend (backend.h) as the core uses them, and the
// check that turns a failed call into a run-error stop.
#pragma once

#include <cstdint>

#include "platform/backend.h"

// The number of each source file that stops with run errors, as the report's location shows it
// ("at FFFF:LLLL": the file, then the line of the failed check). One list, so that no two files
// share a number; a new file takes the next one.
enum SourceFile : uint16_t {
  kHostListSource = 4,
  kHostDirectorySource = 5,
  kNewInstallationSource = 6,
  kUninstallSource = 7,
};

// The check that follows every disk operation whose result the caller does not test itself.
inline void Check(DosCode code, uint16_t sourceFile, uint16_t line = __builtin_LINE()) {
  if (code != 0) StopWithRunError(code, sourceFile, line);
}
