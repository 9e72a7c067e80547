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

// Takes "." and ".." out of `names`, as DOS does before it looks at the disk: the path climbs
// `*ups` directories from where it starts, then goes down through `*down`.
void ReduceDosNames(const std::vector<std::string>& names, size_t* ups,
                    std::vector<std::string>* down);

// Equal when only the case of the letters differs: a to z, and the code page 437 letters whose
// capital the code page holds (ö and Ö, é and É, ...), as DOS upper-cases names.
bool DosNamesEqual(const std::string& a, const std::string& b);

// The name upper-cased as the layer makes new names: the letters a to z.
std::string DosUpperCase(const std::string& name);

// The name by which names are matched: the same for two names DosNamesEqual finds equal.
std::string DosMatchingKey(const std::string& name);
