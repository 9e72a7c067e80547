// The report of a run-error stop, word for word the same on every host.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"
#include "platform/dos_codes.h"

// "Runtime error NNN at FFFF:CCCC." and CR LF: the code in three decimal digits, then the source
// file number and the failed check's own number in that file in four upper-case hex digits each.
// The text lives in one static buffer. Every code this system reports is below 1000.
Text RunErrorReport(DosCode code, uint16_t sourceFile, uint16_t check);
