// A started program's own terminal: a pseudo-terminal of the screen's 80 columns and 25 rows in
// the terminal's modes as found. The program gets it as its controlling terminal and in place of
// each standard descriptor that is a terminal; what it prints is shown through the console's
// screen model, so every redraw keeps it, and the keys typed meanwhile are passed on to it. The
// terminal itself stays the installer's, raw, for the whole run.
#pragma once

#include <sys/types.h>

struct ProgramTerminal {
  int master;
  int heldSlave;   // kept open meanwhile, so the master never reads as hung up
  char slave[64];  // the path of its slave side
};

// False where no pseudo-terminal can be had: the program then gets the terminal itself, lent.
bool OpenProgramTerminal(ProgramTerminal* terminal);

// In the started child, before its program is started: a session of its own on the terminal.
void AttachProgramTerminal(const ProgramTerminal& terminal);

// Until `child` has ended (seen, not collected): its output shown, the keys typed passed on, a
// stop typed stopping both; then the rest of its output is shown and the terminal closed.
void RelayProgramTerminal(const ProgramTerminal& terminal, pid_t child);
// Closes the terminal of a program that could not be started.
void CloseProgramTerminal(const ProgramTerminal& terminal);
