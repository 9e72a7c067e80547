// DOS codes in the tests' messages and in gtest's, as their numbers ("5", not two bytes).
#pragma once

#include <ostream>

#include "platform/dos_codes.h"

inline std::ostream& operator<<(std::ostream& out, DosCode code) {
  return out << NumberOf(code);
}
