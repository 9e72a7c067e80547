// Ctrl-Break: the backend only raises a flag (backend.h: RaiseBreak); the console acts on it
// after each key read and after each write is shown.
#pragma once

// When the flag is set: clears it, drops typed-ahead keys, writes "^C" and CR LF and ends the
// program with exit status 255. Otherwise nothing.
void ActOnBreak();
