// Lending the controlling terminal to others: at every end of the program and to a started
// program, and taking it back afterwards.
#pragma once

// Hands the terminal back exactly as it was found: saved modes, colours and scroll region reset,
// cursor shown. Idempotent and async-signal-safe, so signal handlers and every end may call it.
void ReleaseTerminal();

// Raw mode again after a started program ended; the cursor position is learnt afresh where the
// terminal tells it.
void ReclaimTerminal();
