// Console key records to PC keys. The record's scan code is the keyboard's make code, which is
// not what the BIOS reports for the keys it extended (F11, F12, the modified function keys), so
// the extended keys go by their virtual key and the modifiers held.
#include "platform/windows/keyboard_keys.h"

#include "platform/native/keyboard_scan_codes.h"

namespace {

// The control-key state bits of a key record and the virtual keys used here: fixed numbers of
// the console API.
constexpr uint32_t kRightAlt = 0x0001;
constexpr uint32_t kLeftAlt = 0x0002;
constexpr uint32_t kRightCtrl = 0x0004;
constexpr uint32_t kLeftCtrl = 0x0008;
constexpr uint32_t kShift = 0x0010;

constexpr uint16_t kVkBack = 0x08;
constexpr uint16_t kVkTab = 0x09;
constexpr uint16_t kVkReturn = 0x0D;
constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kVkPageUp = 0x21;
constexpr uint16_t kVkDelete = 0x2E;
constexpr uint16_t kVkF1 = 0x70;
constexpr uint16_t kVkF12 = 0x7B;
constexpr uint16_t kVkEquals = 0xBB;
constexpr uint16_t kVkMinus = 0xBD;

// Page Up to Delete in virtual-key order (Page Up, Page Down, End, Home, Left, Up, Right, Down,
// Select, Print, Execute, Print Screen, Insert, Delete); zero for the keys that are none of them.
constexpr ExtendedKeyScans kCursorKeys[14] = {
    kPageUpScans, kPageDownScans, kEndScans, kHomeScans, kLeftScans, kUpScans,
    kRightScans,  kDownScans,     {},        {},         {},         {},
    kInsertScans, kDeleteScans,
};

bool AltHeld(uint32_t state) {
  return (state & (kLeftAlt | kRightAlt)) != 0;
}

bool CtrlHeld(uint32_t state) {
  return (state & (kLeftCtrl | kRightCtrl)) != 0;
}

// Ctrl and Alt together are AltGr on many layouts: the typed character counts, not Alt.
bool AltAlone(uint32_t state) {
  return AltHeld(state) && !CtrlHeld(state);
}

uint8_t Modified(const ExtendedKeyScans& key, uint32_t state) {
  if (AltHeld(state)) return key.alt;
  if (CtrlHeld(state)) return key.ctrl;
  if (state & kShift) return key.shift;
  return key.plain;
}

bool Extended(uint8_t scanCode, KeyPress* pressed) {
  *pressed = KeyPress{0, scanCode};
  return scanCode != 0;
}

bool AltCharacterKey(uint16_t virtualKey, KeyPress* pressed) {
  if (virtualKey >= 'A' && virtualKey <= 'Z')
    return Extended(kLetterScans[virtualKey - 'A'], pressed);
  if (virtualKey >= '1' && virtualKey <= '9')
    return Extended(static_cast<uint8_t>(kAltOneScan + virtualKey - '1'), pressed);
  if (virtualKey == '0') return Extended(kAltZeroScan, pressed);
  if (virtualKey == kVkMinus) return Extended(kAltMinusScan, pressed);
  if (virtualKey == kVkEquals) return Extended(kAltEqualsScan, pressed);
  return false;
}

}  // namespace

bool PcKeyOf(const ConsoleKey& key, KeyPress* pressed) {
  const uint16_t virtualKey = key.virtualKey;
  const uint32_t state = key.controlState;
  if (virtualKey >= kVkF1 && virtualKey <= kVkF12)
    return Extended(Modified(kFunctionKeyScans[virtualKey - kVkF1], state), pressed);
  if (virtualKey >= kVkPageUp && virtualKey <= kVkDelete)
    return Extended(Modified(kCursorKeys[virtualKey - kVkPageUp], state), pressed);
  if (AltAlone(state) && AltCharacterKey(virtualKey, pressed)) return true;
  // Ctrl-@, which the console gives without a character.
  if (CtrlHeld(state) && !AltHeld(state) && virtualKey == '2' && !key.hasCharacter)
    return Extended(kCtrlAtScan, pressed);
  switch (virtualKey) {
    case kVkEscape:
      *pressed = KeyPress{kEscKey, kEscScan};
      return true;
    case kVkReturn:
      *pressed = KeyPress{kEnterKey, kEnterScan};
      return true;
    case kVkBack:
      *pressed = KeyPress{kBackspaceKey, kBackspaceScan};
      return true;
    case kVkTab:
      if (state & kShift) return Extended(kShiftTabScan, pressed);
      break;
  }
  if (!key.hasCharacter) return false;
  *pressed = KeyPress{key.character, static_cast<uint8_t>(key.scanCode)};
  return true;
}
