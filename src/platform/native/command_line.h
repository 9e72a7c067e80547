// A DOS command line taken apart at its blanks.
#pragma once

#include <string>
#include <vector>

#include "platform/bounded_text.h"

// The words between spaces and tabs; runs of blanks count as one, none are kept.
std::vector<std::string> WordsOf(Text commandLine);
