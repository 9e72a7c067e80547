// The one translation of the system's error codes into DOS result codes.
#pragma once

#include "platform/dos_codes.h"
#include "platform/windows/disk_host_calls.h"

DosCode DosCodeOfSystemError(SystemError error);
