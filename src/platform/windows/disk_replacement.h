// The delete the disk role holds for the rename that may complete a replacement (disk.cpp): the
// old file stays in place until the rename replaces it in one call.
#pragma once

#include "platform/backend.h"

// A held delete is carried out, before any other call and at the unpacking's end: the file
// removed if its name still holds it, its directory synced; 0 when none is held.
DosCode CarryOutHeldDelete();

// Before any other call than the rename that completes a replacement, and at either end: a held
// delete is carried out and a written file kept is let go. The code is the delete's.
DosCode SettleDisk();
