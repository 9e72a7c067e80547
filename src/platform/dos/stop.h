// The DOS backend's side of the takeover of DOS's device-error and Ctrl-C handling and of the
// BIOS Ctrl-Break vector.
#pragma once

#include "platform/disk_services.h"

// Puts back every vector that TakeOverErrorHandling took; harmless when none was taken.
void HandBackErrorHandling();
