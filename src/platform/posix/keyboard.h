// Keys from the terminal: input bytes gathered until they make a whole key.
#pragma once

#include <cstdint>

#include "platform/console_device.h"

// Waits for the next key. Ctrl-C raises the break flag; a Ctrl-Break raised meanwhile (SIGINT)
// is acted on while waiting. A terminal that hung up ends the program with exit status 255.
KeyPress NextTerminalKey();

// Drops every byte typed ahead, the terminal's and the ones gathered here.
void DropTypedAhead();

// Asks the terminal where its cursor is (0-based); false when it does not answer in time.
// Keys typed meanwhile are kept.
bool AskCursorPosition(uint8_t* row, uint8_t* column);
