// What the terminal is told to show, as xterm-compatible escape sequences gathered in a buffer
// and sent at once. Rows and columns count from 0; rows 0-24 form the scroll region.
#pragma once

#include <cstdint>

#include "platform/text_screen.h"

// The scroll region of the 25 screen rows, set after the terminal was taken or given back.
void SetScreenScrollRegion();
// Blank terminal, cursor home.
void ClearTerminal();
// One cell at its place, in its foreground colour.
void ShowCell(uint8_t row, uint8_t column, ScreenCell cell);
void ScrollTerminalUp(uint32_t rows);
void RingTerminalBell();
void PlaceTerminalCursor(uint8_t row, uint8_t column);
// After someone else wrote to the terminal: its cursor and colour are no longer known.
void ForgetTerminalState();
// Sends what was gathered.
void SendTerminalOutput();
