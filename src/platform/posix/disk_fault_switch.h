// The test-only fault switch as the disk services see it: each file or directory call asks it
// first whether this call is the one that is to fail.
#pragma once

#include "platform/disk_services.h"

enum class DiskCall : uint8_t { kWrite, kOther };

// 0 for a call that goes ahead, else the code it fails with. For a write, DiskFullCode means
// the write takes no byte and reports 0, as DOS does on a full disk.
DosCode TakeDiskFault(DiskCall call);
