// Console key records to PC keys. The record's scan code is the keyboard's make code, which is
// not what the BIOS reports for the keys it extended (F11, F12, the modified function keys), so
// the extended keys go by their virtual key and the modifiers held.
#include "platform/windows/keyboard_keys.h"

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

constexpr uint8_t kEscScan = 0x01;
constexpr uint8_t kBackspaceScan = 0x0E;
constexpr uint8_t kShiftTabScan = 0x0F;
constexpr uint8_t kEnterScan = 0x1C;

// Scan codes of one extended key, alone and with each modifier; the PC's priority is Alt, then
// Ctrl, then Shift.
struct ExtendedKey {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ExtendedKey kFunctionKeys[12] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};

// Page Up to Delete in virtual-key order (Page Up, Page Down, End, Home, Left, Up, Right, Down,
// Select, Print, Execute, Print Screen, Insert, Delete); zero for the keys that are none of them.
constexpr ExtendedKey kCursorKeys[14] = {
    {73, 73, 132, 153},
    {81, 81, 118, 161},
    {79, 79, 117, 159},
    {71, 71, 119, 151},
    {75, 75, 115, 155},
    {72, 72, 141, 152},
    {77, 77, 116, 157},
    {80, 80, 145, 160},
    {},
    {},
    {},
    {},
    {82, 82, 146, 162},
    {83, 83, 147, 163},
};

// PC scan codes of the letters A to Z, for Alt+letter.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt+1 to Alt+9, Alt+0, Alt+- and Alt+= are 120 to 131 on the PC.
constexpr uint8_t kAltDigitBase = 120;
constexpr uint16_t kVkMinus = 0xBD;
constexpr uint16_t kVkEquals = 0xBB;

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

uint8_t Modified(const ExtendedKey& key, uint32_t state) {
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
    return Extended(kLetterScan[virtualKey - 'A'], pressed);
  if (virtualKey >= '1' && virtualKey <= '9')
    return Extended(static_cast<uint8_t>(kAltDigitBase + virtualKey - '1'), pressed);
  if (virtualKey == '0') return Extended(kAltDigitBase + 9, pressed);
  if (virtualKey == kVkMinus) return Extended(kAltDigitBase + 10, pressed);
  if (virtualKey == kVkEquals) return Extended(kAltDigitBase + 11, pressed);
  return false;
}

}  // namespace

bool PcKeyOf(const ConsoleKey& key, KeyPress* pressed) {
  const uint16_t virtualKey = key.virtualKey;
  const uint32_t state = key.controlState;
  if (virtualKey >= kVkF1 && virtualKey <= kVkF12)
    return Extended(Modified(kFunctionKeys[virtualKey - kVkF1], state), pressed);
  if (virtualKey >= kVkPageUp && virtualKey <= kVkDelete)
    return Extended(Modified(kCursorKeys[virtualKey - kVkPageUp], state), pressed);
  if (AltAlone(state) && AltCharacterKey(virtualKey, pressed)) return true;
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
