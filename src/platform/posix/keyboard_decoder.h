// Terminal input bytes to PC keys: escape sequences of xterm, VT220 and the Linux console become
// extended keys (character 0 and the PC scan code), UTF-8 becomes code page 437 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/backend.h"

// With this many bytes at hand the decoder always decides, even without `final`.
constexpr size_t kLongestKeySequence = 16;

struct DecodedKey {
  size_t consumed;  // bytes taken from the front; 0 when a begun sequence needs more bytes
  bool produced;    // false when the consumed bytes make no key and are dropped
  KeyPress key;
};

// Decodes the key at the front of `bytes`. `final` says no more bytes are coming soon, so a begun
// sequence is decided as it stands: a lone Esc is the Esc key. Ctrl-C is character 3. Plain
// characters other than Enter, Backspace and Esc carry scan code 0.
DecodedKey DecodeKey(const uint8_t* bytes, size_t count, bool final);
