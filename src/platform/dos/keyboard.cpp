// Keys through the keyboard BIOS (int 16h), with the enhanced functions so that F11, F12 and
// the grey cursor keys arrive too.
#include "platform/backend.h"

namespace {

constexpr uint8_t kGreyKeyMark = 0xE0;

uint16_t CallKeyboard(uint16_t ax, bool& noKey) {
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(noKey) : : "memory");
  return ax;
}

}  // namespace

// The BIOS gives AL = character, AH = scan code; the grey keys mark AL with E0h and a scan code,
// and are extended keys like the others. Ctrl-Break arrives as 0, 0 after the BIOS break vector.
KeyPress WaitForKeyPress() {
  bool noKey;
  const uint16_t ax = CallKeyboard(0x1000, noKey);
  uint8_t character = static_cast<uint8_t>(ax);
  const uint8_t scanCode = static_cast<uint8_t>(ax >> 8);
  if (character == kGreyKeyMark && scanCode != 0) character = 0;
  return KeyPress{character, scanCode};
}

void DiscardTypeAhead() {
  bool noKey;
  for (CallKeyboard(0x1100, noKey); !noKey; CallKeyboard(0x1100, noKey))
    CallKeyboard(0x1000, noKey);
}
