// The key decoder on arbitrary terminal input, fed as the terminal reader feeds it: one more
// byte at a time while a begun sequence needs more, the rest marked final at the end. Every
// byte must be accounted for, the loop must end, and a decision must not depend on how many
// bytes were at hand beyond the ones it consumed. Every whole sequence decoded is also fed with an
// ESC in front, as rxvt sends Alt: that must be one key, the same key with Alt.
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// The PC scan codes of keys held with Alt: F1-F10, F11, F12, the cursor and editing keys, the
// letters and the digit row (which the kitty keyboard protocol sends as sequences); and Shift-Tab,
// which has no Alt form of its own.
bool IsAltScanCode(uint8_t scanCode) {
  return (scanCode >= 104 && scanCode <= 113) || scanCode == 139 || scanCode == 140 ||
         (scanCode >= 151 && scanCode <= 163) || scanCode == 15 ||
         (scanCode >= 16 && scanCode <= 50) || (scanCode >= 120 && scanCode <= 131);
}

void RequireAltForm(const uint8_t* sequence, const DecodedKey& decoded) {
  if (!decoded.produced || decoded.key.character != 0 || decoded.consumed < 3) return;
  if (sequence[0] != 0x1B || (sequence[1] != '[' && sequence[1] != 'O')) return;
  uint8_t withAlt[kLongestKeySequence + 1];
  withAlt[0] = 0x1B;
  std::memcpy(withAlt + 1, sequence, decoded.consumed);
  const DecodedKey alt = DecodeKey(withAlt, decoded.consumed + 1, true);
  if (decoded.consumed + 1 > kLongestKeySequence) {
    Require(alt.consumed > 0);  // too long to decide as one key: only soundness is asked
    return;
  }
  Require(alt.consumed == decoded.consumed + 1 && alt.produced && alt.key.character == 0);
  Require(IsAltScanCode(alt.key.scanCode));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  size_t window = 1;
  size_t steps = 0;
  while (at < size) {
    // A key is decided at most two bytes past what it takes (ESC ESC and one more).
    Require(++steps <= 3 * size + 1);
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
    RequireAltForm(data + at, decoded);
    at += decoded.consumed;
    window = 1;
  }
  Require(at == size);
  return 0;
}
