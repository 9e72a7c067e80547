// Hands a std::string to the core, which takes its texts as Text views.
#pragma once

#include <string>

#include "platform/bounded_text.h"

// A view of a std::string as a Text; the string must outlive it.
inline Text AsText(const std::string& bytes) {
  return Text{bytes.data(), static_cast<uint16_t>(bytes.size())};
}
