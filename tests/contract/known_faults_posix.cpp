// The contract's cases the POSIX backend is known to fail: none.
#include "contract/known_faults.h"

bool IsKnownFault(const std::string&) {
  return false;
}
