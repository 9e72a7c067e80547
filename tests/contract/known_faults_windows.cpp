// The contract's cases the Windows backend is known to fail still.
#include <set>

#include "contract/known_faults.h"

bool IsKnownFault(const std::string& rule) {
  static const std::set<std::string> kOpen = {
      // It empties the old file in place.
      "a create over an existing file makes a fresh one: another name of the old one keeps it",
  };
  return kOpen.count(rule) != 0;
}
