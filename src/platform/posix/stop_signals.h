// Every signal the program handles, in one place: what each one does, the hold over a list's
// replacement, and what the console is told.
#pragma once

// From start-up on: SIGINT raises a Ctrl-Break; SIGTERM and SIGHUP end the program with exit
// status 255, and every other signal whose default ends the program ends it by that signal
// (raised again, so the status tells which), each with the terminal handed back first; SIGTSTP
// hands the terminal back and stops; SIGPIPE is ignored. A signal the program was started with
// ignored stays ignored (but SIGINT, SIGTERM and SIGHUP).
void HandleSignals();

// True once after the program was continued from a stop: the console then takes the terminal
// again and draws the screen anew.
bool TakeContinue();

// Every signal that can be held waits from here until released, then acts as it always does; for
// the moment between the delete of a file and the rename that takes its place. Releasing without
// a hold does nothing.
void HoldSignals();
void ReleaseHeldSignals();
