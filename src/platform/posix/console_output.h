// What the terminal is told to show, as xterm-compatible escape sequences gathered in a buffer
// and sent at once. Rows and columns count from 0 and are rows of the 80x25 screen; the terminal
// shows them from its top row down, or, when it has fewer than 25 rows, a view of as many rows
// as it has, moved down to follow the cursor. The PC's black background is drawn under the 80x25
// cells on every terminal (whose own may be light, and cannot be asked through every multiplexer);
// beyond them the terminal's own stays.
#pragma once

#include <cstdint>

#include "platform/text_screen.h"

// How many rows and columns the terminal has; the view is moved back to the top. Columns beyond
// the terminal's are not drawn.
void SetTerminalSize(uint16_t rows, uint16_t columns);

// The scroll region of the shown screen rows, set after the terminal was taken or given back.
void SetScreenScrollRegion();
// Blank terminal, view at the top, cursor home; the screen's cells black under the foreground of
// `attribute`, as the cursor shows it.
void ClearTerminal(uint8_t attribute);
// Moves the view down as far as needed to show `row`, the rows brought in blank in `attribute`.
// Gives the first row it brought in, to be drawn anew, or kScreenRows when the view did not move.
uint8_t ShowRowInView(uint8_t row, uint8_t attribute);
// The screen row at the top of the view (0 unless the terminal is shorter than 25 rows).
uint8_t ViewTop();
// The shown rows; a row below them is not drawn.
bool RowInView(uint8_t row);
// One cell at its place, in its colour, when the terminal shows that place.
void ShowCell(uint8_t row, uint8_t column, ScreenCell cell);
// The shown rows scroll up; the new rows at the bottom are blank in `attribute`.
void ScrollTerminalUp(uint32_t rows, uint8_t attribute);
void RingTerminalBell();
void PlaceTerminalCursor(uint8_t row, uint8_t column);
// The terminal's cursor is known to stand there.
bool TerminalCursorAt(uint8_t row, uint8_t column);
// After someone else wrote to the terminal: its cursor and colour are no longer known.
void ForgetTerminalState();
// Sends what was gathered.
void SendTerminalOutput();
