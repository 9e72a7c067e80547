// The console's screen model lent to a started program and taken back from it.
#pragma once

// The console as found, in the current colour, for the program to write on.
void LendScreenToProgram();
// The installer's console again; the screen and cursor are what the program left.
void TakeScreenFromProgram();
