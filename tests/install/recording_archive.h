// The test archive the dialogue tests put in DUSKZIP.EXE's place: a program of the host that
// records where it ran and with how many arguments in ZIPRAN.TXT (the directory with links
// resolved, then the count, one a line) and prints nothing.
#pragma once

#include <string>

// The program's bytes.
std::string RecordingArchive();
