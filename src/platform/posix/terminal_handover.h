// Taking the controlling terminal and lending it to others: at every end of the program, to a
// started program, and while the program is stopped.
#pragma once

// Opens the terminal and takes it: raw mode and xterm's ESC-prefixed Meta (saved first). From
// here on every signal whose default ends or stops the program hands the terminal back first.
void TakeTerminal();

// The hand-over of backend.h (ReleaseConsole, LendConsole, ReclaimConsole) is defined here too:
// the terminal handed back exactly as found (saved modes and Meta mode, colours and scroll region
// reset, cursor shown; only write and tcsetattr, so signal handlers may call it), lent with the
// scroll region kept on the screen's rows, and taken again with the cursor learnt afresh.

// After the program was stopped and continued: the terminal taken again and the screen drawn
// anew. Nothing otherwise. Called where the program waits or writes.
void ActOnContinue();
