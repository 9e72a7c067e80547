// Whole lines of a text file, for tests that read back what was written: the line rules of
// ReadTextPieceInto with everything past `capacity` passed over.
#pragma once

#include <cstdint>

#include "install/text_file.h"

// The next line, at most `capacity` characters of it; the rest of that line is passed over.
DosCode ReadTextLineInto(TextFile& file, char* into, uint16_t capacity, uint16_t& length);

template <uint16_t Capacity>
DosCode ReadTextLine(TextFile& file, BoundedText<Capacity>& line) {
  return ReadTextLineInto(file, line.bytes, Capacity, line.length);
}
