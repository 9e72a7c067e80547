// A console key record as the PC keyboard would have delivered the key: the BIOS's character and
// scan code, from the virtual key and the modifiers held.
#pragma once

#include "platform/backend.h"
#include "platform/windows/console_host.h"

// False for a record that is no key of its own (a modifier alone, a dead key).
bool PcKeyOf(const ConsoleKey& key, KeyPress* pressed);
