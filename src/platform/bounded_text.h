// Fixed-capacity texts: every answer, line and name the installer holds lives in one.
#pragma once

#include <cstddef>
#include <cstdint>

// A run of bytes handed to an operation; it owns nothing.
struct Text {
  const char* bytes;
  uint16_t length;
};

// A text of at most Capacity single-byte characters, held in place.
template <uint16_t Capacity>
struct BoundedText {
  uint16_t length;
  char bytes[Capacity];
};

template <size_t N>
constexpr Text TextOf(const char (&literal)[N]) {
  return Text{literal, static_cast<uint16_t>(N - 1)};
}

template <uint16_t Capacity>
constexpr Text TextOf(const BoundedText<Capacity>& text) {
  return Text{text.bytes, text.length};
}

// Equal only with the same length and the same bytes: case counts, nothing is trimmed.
inline bool TextsEqual(Text a, Text b) {
  if (a.length != b.length) return false;
  for (uint16_t i = 0; i < a.length; ++i)
    if (a.bytes[i] != b.bytes[i]) return false;
  return true;
}

// Only the letters a to z change.
inline char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
