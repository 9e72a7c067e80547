// The self-unpacking archive opened by the layer itself, for a host that cannot start a DOS
// program: the program's ZIP data unpacked as the program would have unpacked it.
#pragma once

#include "platform/backend.h"

// When `program`, the caller's open file named `path`, is a DOS program (an MZ header, or a .COM
// name) that holds a ZIP archive, unpacks it into the current directory through the disk calls,
// one line per file, and asks before it replaces a file. Anything else passes silently, as a
// program that cannot be started. The file is read from its start; the caller closes it.
void UnpackIfSelfUnpackingArchive(Text path, FileHandle program);
