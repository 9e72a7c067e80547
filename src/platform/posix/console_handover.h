// Taking the controlling terminal and handing it back: at every end of the program, to a started
// program, and around a stop. The hand-over of backend.h is defined here too: ReleaseConsole hands
// the terminal back exactly as found (saved modes and Meta mode, colours and scroll region reset,
// cursor shown; only write and tcsetattr, so signal handlers may call it, and idempotent), also
// while it is lent, and
// LendConsole does the same but keeps the scroll region on the screen's rows, so what a started
// program prints shows inside them. ReclaimConsole, with its screen steps, is the console's.
#pragma once

// Opens the terminal and takes it: raw mode and xterm's ESC-prefixed Meta (saved first). A
// terminal that refuses raw mode is refused (exit status 1).
void TakeTerminal();

// The terminal taken again after it was lent or the program was stopped: raw mode, and the Meta
// mode where the terminal was handed back (the one saved at the start stays the one restored at
// the end).
void RetakeTerminal();

// Where the terminal's cursor is put when the terminal is handed back at an end: the start of the
// line below terminal row `row` (1-based), so the shell's prompt stands on a line of its own below
// what was drawn; 0 where the cursor stands at such a line already. Kept after every write.
void KeepEndBelowRow(unsigned row);
