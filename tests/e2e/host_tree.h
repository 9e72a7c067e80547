// Host trees built from the fixtures, and the fixtures' bytes to compare what the installer left.
#pragma once

#include <map>
#include <string>

#include "support/temp_tree.h"

// The host directory root/LORD holding the delivered files and, when asked, the host list.
std::string MakeHostDirectory(const TempTree& tree, bool withHostList);

// The module's files (a program, its document, a data directory) in a real self-unpacking
// archive as root/LORD/DUSKZIP.EXE, in place of the fixture's.
void DeliverRealArchive(const TempTree& tree);

std::string FixtureBytes(const std::string& name);  // e.g. "after_install/DUSKFANG.CFG"

// Every file below `root` by its relative path, with its bytes; directories as "/".
std::map<std::string, std::string> TreeBelow(const std::string& root);
