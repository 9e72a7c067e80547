// Decimal numbers as text, for the records the DOS test helpers write.
#pragma once

#include <cstdint>

// Writes `value` in decimal without leading zeros; returns the position behind it.
inline char* PutNumber(char* at, uint16_t value) {
  char digits[5];
  uint8_t n = 0;
  do digits[n++] = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  while (n) *at++ = digits[--n];
  return at;
}
