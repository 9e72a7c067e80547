/*
 * Keeps a line's first piece and reads past the remainder.
 */
#include "support/text_lines.h"

DosCode ReadTextLineInto(TextFile& file, char* into, uint16_t capacity, uint16_t& length) {
  bool lineEnded = false;
  DosCode code = ReadTextPieceInto(file, into, capacity, length, lineEnded);
  char rest[kTextBufferSize];
  uint16_t restLength = 0;
  // A failure here is returned although `into` already holds the first piece.
  while (code == kSuccess && !lineEnded)
    code = ReadTextPieceInto(file, rest, sizeof rest, restLength, lineEnded);
  return code;
}
