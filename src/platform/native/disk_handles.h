// The DOS file handles of a native disk role: which of them are open. The host keeps what each
// open handle holds in a slot of its own, by the slot number given here.
#pragma once

#include "platform/backend.h"

// DOS hands a program handles 5 to 19 beside the five standard ones (0 to 4).
constexpr FileHandle kFirstHandle = 5;
constexpr int kHandleCount = 15;

// The slot of an open handle, or -1 for one that is not open.
int OpenHandleSlot(FileHandle handle);

// True when the handle of slot `slot` is open.
bool HandleSlotOpen(int slot);

// Opens the lowest free handle, as DOS hands them out, giving it and its slot; none free: 4.
DosCode TakeLowestHandle(FileHandle* handle, int* slot);

// The handle of slot `slot` is free again.
void FreeHandleSlot(int slot);
