// The terminal keyboard beyond the contract: the console asks it where the terminal's cursor is.
#pragma once

#include <cstdint>

// Asks the terminal where its cursor is (0-based); false when it does not answer in time.
// Keys typed meanwhile are kept.
bool AskCursorPosition(uint8_t* row, uint8_t* column);
