// Ctrl-Break: the keyboard hook only raises a flag; the console acts on it after each key read
// and after each write is shown.
#pragma once

// Sets the break flag and nothing else: safe from a signal or interrupt handler.
void RaiseBreak();

// When the flag is set: clears it, drops typed-ahead keys, writes "^C" and CR LF and ends the
// program with exit status 255. Otherwise nothing.
void ActOnBreak();
