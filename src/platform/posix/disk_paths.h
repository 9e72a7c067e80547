// DOS path text taken apart, and "." and ".." applied, without touching the host.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/bounded_text.h"

struct DosPathParts {
  char drive;                      // the upper-cased character before a colon, or 0: current drive
  bool fromRoot;                   // a separator came first: start at the drive's root
  std::vector<std::string> names;  // the names between separators, as written
};

// "\" and "/" both separate; empty names are passed over. 3 for a NUL byte, which no DOS name
// holds.
DosCode SplitDosPath(Text path, DosPathParts* parts);

// Walks `names` from `directory` (names below a drive's root): "." stays, ".." goes up.
// 3 when ".." would leave the root; `directory` is then unchanged.
DosCode ApplyDosNames(const std::vector<std::string>& names, std::vector<std::string>* directory);

// Equal when only the case of the letters a to z differs.
bool DosNamesEqual(const std::string& a, const std::string& b);

std::string DosUpperCase(const std::string& name);
