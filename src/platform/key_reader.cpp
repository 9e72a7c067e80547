// Single-key reads with the pending scan code, and DOS-style line editing with its template.
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/console_break.h"

namespace {

constexpr uint16_t kLineCapacity = 126;

constexpr uint8_t kCtrlA = 1;
constexpr uint8_t kCtrlD = 4;
constexpr uint8_t kCtrlF = 6;
constexpr uint8_t kCtrlS = 19;

bool scanCodePending = false;
uint8_t pendingScanCode = 0;

// The line being edited is held[0, length); the characters from there to heldLength can be
// restored. After Enter the line stays here as the next call's template.
struct EditedLine {
  uint8_t held[kLineCapacity];
  uint16_t heldLength;
  uint16_t length;
};

EditedLine line;

KeyPress ReadKey() {
  KeyPress key = WaitForKeyPress();
  ActOnBreak();
  return key;
}

void Echo(uint8_t character) {
  const char byte = static_cast<char>(character);
  WriteText(Text{&byte, 1});
}

void TakeCharacter(uint8_t character) {
  if (line.length == kLineCapacity) return;
  line.held[line.length++] = character;
  if (line.length > line.heldLength) line.heldLength = line.length;
  Echo(character);
}

void EraseOne() {
  if (line.length == 0) return;
  --line.length;
  WriteText(TextOf("\b \b"));
}

void EraseAll() {
  while (line.length > 0) EraseOne();
}

void RestoreOne() {
  if (line.length == line.heldLength) return;
  Echo(line.held[line.length++]);
}

void RestoreAll() {
  while (line.length < line.heldLength) RestoreOne();
}

// False once Enter has ended the line.
bool EditWith(uint8_t character) {
  if (character >= 32) {
    TakeCharacter(character);
    return true;
  }
  switch (character) {
    case kBackspaceKey:
    case kCtrlS:
      EraseOne();
      break;
    case kEscKey:
    case kCtrlA:
      EraseAll();
      break;
    case kCtrlD:
      RestoreOne();
      break;
    case kCtrlF:
      RestoreAll();
      break;
    case kEnterKey:
      WriteText(TextOf("\r\n"));
      return false;
  }
  return true;
}

}  // namespace

uint8_t ReadKeyChar() {
  if (scanCodePending) {
    scanCodePending = false;
    return pendingScanCode;
  }
  const KeyPress key = ReadKey();
  if (key.character == 0) {
    scanCodePending = true;
    pendingScanCode = key.scanCode;
  }
  return key.character;
}

uint16_t ReadEditedLine(char* into, uint16_t maximum) {
  line.length = 0;
  bool editing = true;
  while (editing) {
    scanCodePending = false;
    const KeyPress key = ReadKey();
    editing = key.character == 0 || EditWith(key.character);
  }
  line.heldLength = line.length;
  const uint16_t stored = line.length < maximum ? line.length : maximum;
  for (uint16_t i = 0; i < stored; ++i) into[i] = static_cast<char>(line.held[i]);
  return stored;
}
