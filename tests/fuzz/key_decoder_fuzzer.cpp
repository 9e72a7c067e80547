// The key decoder on arbitrary terminal input, fed as the terminal reader feeds it: one more
// byte at a time while a begun sequence needs more, the rest marked final at the end. Every
// byte must be accounted for, the loop must end, and a decision must not depend on how many
// bytes were at hand beyond the ones it consumed.
#include <cstdint>
#include <cstdlib>

#include "platform/posix/keyboard_decoder.h"

namespace {

void Require(bool holds) {
  if (!holds) abort();
}

bool SameDecision(const DecodedKey& a, const DecodedKey& b) {
  return a.consumed == b.consumed && a.produced == b.produced &&
         (!a.produced || (a.key.character == b.key.character && a.key.scanCode == b.key.scanCode));
}

void RequireSound(const DecodedKey& decoded, size_t count, bool final) {
  Require(decoded.consumed <= count && decoded.consumed <= kLongestKeySequence);
  if (final || count >= kLongestKeySequence) Require(decoded.consumed > 0);
  // An extended key always names its scan code.
  if (decoded.produced) Require(decoded.key.character != 0 || decoded.key.scanCode != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  size_t window = 1;
  size_t steps = 0;
  while (at < size) {
    Require(++steps <= 2 * size + 1);
    const size_t remaining = size - at;
    if (window > remaining) window = remaining;
    const bool final = window == remaining;
    const DecodedKey decoded = DecodeKey(data + at, window, final);
    RequireSound(decoded, window, final);
    if (decoded.consumed == 0) {
      ++window;
      continue;
    }
    // Had every remaining byte been at hand, the same key would have come out.
    const DecodedKey withAll = DecodeKey(data + at, remaining, true);
    if (!final) Require(SameDecision(decoded, withAll));
    at += decoded.consumed;
    window = 1;
  }
  Require(at == size);
  return 0;
}
