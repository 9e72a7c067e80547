// The host directory question and the set-up of the module directory DUSKFANG inside it.
#pragma once

// Asks for the host directory, makes it current, creates or reuses DUSKFANG, moves DUSKZIP.EXE
// and DUSKINST.EXE into it and leaves it current. Ends the program (status 0) at a dead end.
void SelectHostDirectory();
