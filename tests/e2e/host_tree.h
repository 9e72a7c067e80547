// Host trees built from the fixtures, and the fixtures' bytes to compare what the installer left.
#pragma once

#include <string>

#include "support/temp_tree.h"

// The host directory root/LORD holding the delivered files and, when asked, the host list.
std::string MakeHostDirectory(const TempTree& tree, bool withHostList);

std::string FixtureBytes(const std::string& name);  // e.g. "after_install/DUSKFANG.CFG"
