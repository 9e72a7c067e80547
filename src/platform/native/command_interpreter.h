// The native layer's own small command interpreter, standing in for a COMMAND.COM that is
// not there.
#pragma once

#include "platform/bounded_text.h"

// True when the last name of `path` is COMMAND.COM, in any case.
bool NamesCommandInterpreter(Text path);

// Runs "/C MOVE source target"; any other command gets "Bad command or file name".
void RunCommandInterpreter(Text commandLine);
