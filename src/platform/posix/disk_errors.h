// The one translation of host error numbers into DOS result codes.
#pragma once

#include "platform/dos_codes.h"

// DOS code for a host errno; unknown numbers become kGeneralFailure. A full disk gives kDiskFull,
// which the layer reports where no short write can show it.
DosCode DosCodeOfErrno(int error);
