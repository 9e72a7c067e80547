// The terminal keyboard beyond the contract: the console asks it where the terminal's cursor is.
#pragma once

#include <cstdint>

// Asks the terminal where its cursor is (0-based); false when it does not answer in time.
// Keys typed meanwhile are kept.
bool AskCursorPosition(uint8_t* row, uint8_t* column);

// As AskCursorPosition, asking the terminal for its background colour too; `light` is set when it
// answered with a light one.
bool AskBackgroundAndCursor(bool* light, uint8_t* row, uint8_t* column);
