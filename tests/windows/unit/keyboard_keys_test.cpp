// Console key records to PC keys: the BIOS codes come from the virtual key and the modifiers,
// not from the record's make code (F11 and F12 are 57h and 58h there).
#include "platform/windows/keyboard_keys.h"

#include <gtest/gtest.h>

namespace {

// Modifier bits as Windows sets them in the control key state of a console key record.
constexpr uint32_t kShift = 0x0010;
constexpr uint32_t kLeftCtrl = 0x0008;
constexpr uint32_t kLeftAlt = 0x0002;
constexpr uint32_t kRightAlt = 0x0001;
// Windows reports AltGr as right Alt with left Ctrl. Such a record types its character, whereas
// left Alt with left Ctrl counts as plain Alt.
constexpr uint32_t kAltGr = kRightAlt | kLeftCtrl;

// A console record and what PcKeyOf must make of it. A character of 0 marks a key told by its scan
// code alone; both numbers are unused where isKey is false.
struct KeyCase {
  const char* name;
  ConsoleKey record;
  bool isKey;
  uint8_t character;
  uint8_t scanCode;
};

// A key for which the console gave no character, such as a function key, an arrow or a bare
// modifier.
ConsoleKey Record(uint16_t virtualKey, uint16_t makeCode, uint32_t state) {
  return ConsoleKey{virtualKey, makeCode, 0, false, state, 1};
}

ConsoleKey Typed(uint16_t virtualKey, uint16_t makeCode, uint8_t character, uint32_t state = 0) {
  return ConsoleKey{virtualKey, makeCode, character, true, state, 1};
}

// Function keys count up from a base for each modifier: F1 is 59 alone, 84 with Shift and 104 with
// Alt, so Alt+F5 is 104 + 4 = 108. Alt with a digit counts from 120 at 1 to 129 at 0. Alt with a
// letter drops the character and gives the make code: N has 0x31, which is 49.
const KeyCase kCases[] = {
    {"F1", Record(0x70, 0x3B, 0), true, 0, 59},
    {"F10", Record(0x79, 0x44, 0), true, 0, 68},
    {"F11", Record(0x7A, 0x57, 0), true, 0, 133},
    {"F12", Record(0x7B, 0x58, 0), true, 0, 134},
    {"Shift+F1", Record(0x70, 0x3B, kShift), true, 0, 84},
    {"Ctrl+F10", Record(0x79, 0x44, kLeftCtrl), true, 0, 103},
    {"Alt+F1", Record(0x70, 0x3B, kLeftAlt), true, 0, 104},
    {"Alt+F10", Record(0x79, 0x44, kRightAlt), true, 0, 113},
    {"Alt+Ctrl+F5 is Alt", Record(0x74, 0x3F, kLeftAlt | kLeftCtrl), true, 0, 108},
    {"Alt+N", Typed('N', 0x31, 'n', kLeftAlt), true, 0, 49},
    {"Alt+Q", Typed('Q', 0x10, 'q', kLeftAlt), true, 0, 16},
    {"Alt+1", Typed('1', 0x02, '1', kLeftAlt), true, 0, 120},
    {"Alt+0", Typed('0', 0x0B, '0', kLeftAlt), true, 0, 129},
    {"AltGr+Q types its character", Typed('Q', 0x10, '@', kAltGr), true, '@', 0x10},
    {"Esc by its virtual key", Record(0x1B, 0x01, 0), true, 27, 1},
    {"Enter", Typed(0x0D, 0x1C, '\r'), true, 13, 0x1C},
    {"Backspace", Typed(0x08, 0x0E, 8), true, 8, 0x0E},
    {"Shift+Tab", Record(0x09, 0x0F, kShift), true, 0, 15},
    {"Home", Record(0x24, 0x47, 0), true, 0, 71},
    {"Up", Record(0x26, 0x48, 0), true, 0, 72},
    {"Page Down", Record(0x22, 0x51, 0), true, 0, 81},
    {"Delete", Record(0x2E, 0x53, 0), true, 0, 83},
    {"Ctrl+Left", Record(0x25, 0x4B, kLeftCtrl), true, 0, 115},
    {"Alt+Home", Record(0x24, 0x47, kLeftAlt), true, 0, 151},
    {"a", Typed('A', 0x1E, 'a'), true, 'a', 0x1E},
    {"Ctrl-C is character 3", Typed('C', 0x2E, 3, kLeftCtrl), true, 3, 0x2E},
    {"u umlaut in code page 437", Typed(0xBA, 0x1A, 0x81), true, 0x81, 0x1A},
    {"Shift alone", Record(0x10, 0x2A, kShift), false, 0, 0},
    {"a key without a code page 437 character", Record(0x41, 0x1E, 0), false, 0, 0},
};

TEST(WindowsKeys, RecordsBecomePcKeys) {
  for (const KeyCase& c : kCases) {
    // No case expects 0xEE, so a field that PcKeyOf leaves unset shows up as a mismatch.
    KeyPress pressed{0xEE, 0xEE};
    EXPECT_EQ(PcKeyOf(c.record, &pressed), c.isKey) << c.name;
    // For a record that is no key, only the return value is checked.
    if (!c.isKey) continue;
    EXPECT_EQ(pressed.character, c.character) << c.name;
    EXPECT_EQ(pressed.scanCode, c.scanCode) << c.name;
  }
}

}  // namespace
