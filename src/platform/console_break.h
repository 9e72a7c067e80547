// Ctrl-Break as the console acts on it, after each key read and after each write is shown; the
// backend only raises the flag (backend.h: RaiseBreak, break_flag.h).
#pragma once

// When the flag is set: clears it, drops typed-ahead keys, shows "^C" and CR LF and ends the
// program with exit status 255. Otherwise nothing.
void ActOnBreak();
