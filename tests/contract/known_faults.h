// The contract's cases a backend is known to fail still, by their rule's text, each listed by
// that host's tests until it is mended; a listed case must still fail, so a mend shows.
#pragma once

#include <string>

bool IsKnownFault(const std::string& rule);
