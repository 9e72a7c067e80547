// Numbers as text, for the records the DOS test helpers write.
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

// Writes `value` as four upper-case hex digits; returns the position behind them.
inline char* PutHexWord(char* at, uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) *at++ = "0123456789ABCDEF"[(value >> shift) & 15];
  return at;
}
