// The contract's cases the Windows backend is known to fail: none.
#include "contract/known_faults.h"

bool IsKnownFault(const std::string&) {
  return false;
}
