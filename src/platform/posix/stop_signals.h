// Every signal the program handles, in one place: what each one does, the hold over a list's
// replacement, and what the console is told.
#pragma once

#include <sys/types.h>

// From start-up on: SIGINT raises a Ctrl-Break; SIGTERM and SIGHUP end the program with exit
// status 255, and every other signal whose default ends the program ends it by that signal
// (raised again, so the status tells which), each with the terminal handed back first; SIGTSTP
// hands the terminal back and stops; SIGPIPE is ignored. A signal the program was started with
// ignored stays ignored (but SIGINT, SIGTERM and SIGHUP). While a started program runs, the
// terminal's interrupt and quit keys are its alone, as under system(), and a signal that ends the
// installer is passed on to it, which is waited for briefly.
void HandleSignals();

// The started program running from here on, on a terminal of its own or on the lent one; 0 once
// it has ended (before it is collected, so its process id is not reused meanwhile).
void NoteStartedProgram(pid_t program, bool ownTerminal);

// True once after the program was continued from a stop: the console then takes the terminal
// again and draws the screen anew.
bool TakeContinue();

// True once after the terminal's size changed (SIGWINCH): the console then draws anew too.
bool TakeResize();

// Every signal that can be held waits from here until released, then acts as it always does; for
// the moment between the delete of a file and the rename that takes its place, and while a
// started program is being noted. Releasing without a hold does nothing.
void HoldSignals();
void ReleaseHeldSignals();
