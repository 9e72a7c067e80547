// Taking the controlling terminal and lending it to others: at every end of the program, to a
// started program, and while the program is stopped.
#pragma once

// Opens the terminal and takes it: raw mode and xterm's ESC-prefixed Meta (saved first). From
// here on every signal whose default ends or stops the program hands the terminal back first.
void TakeTerminal();

// Hands the terminal back exactly as it was found: saved modes and Meta mode, colours and scroll
// region reset, cursor shown. Idempotent and async-signal-safe, so signal handlers and every end
// may call it.
void ReleaseTerminal();

// Lends the terminal to a started program: as ReleaseTerminal, but the scroll region stays on
// the screen's rows, so what the program prints shows inside them.
void LendTerminal();

// Raw mode and Meta mode again after a started program ended; the cursor position is learnt
// afresh where the terminal tells it.
void ReclaimTerminal();

// After the program was stopped and continued: the terminal taken again and the screen drawn
// anew. Nothing otherwise. Called where the program waits or writes.
void ActOnContinue();
