// The one translation of host error numbers into DOS result codes.
#pragma once

#include "platform/disk_services.h"

// What the layer reports when the disk is full at a point where no short write can show it.
constexpr DosCode DiskFullCode = 101;

// DOS code for a host errno; unknown numbers become 162, DOS's general failure.
DosCode DosCodeOfErrno(int error);

// True for the errno values that mean the disk is full.
bool IsDiskFullErrno(int error);
