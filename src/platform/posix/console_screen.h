// The terminal console's screen beyond the contract, for the keyboard's wait and the pieces that
// relay a started program's output: drawn anew after a stop or a resize, and its cursor's column.
#pragma once

#include <cstdint>

// After the program was stopped and continued, or the terminal's size changed: the terminal taken
// again, its size learnt and the whole screen drawn anew from the model (what fits, the view
// following the cursor), cursor and colour where they were. Nothing otherwise. Called where the
// program waits or writes.
void ActOnContinue();

// The column the screen's cursor stands in (0-79).
uint8_t ScreenCursorColumn();
