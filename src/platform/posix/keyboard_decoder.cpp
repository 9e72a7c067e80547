#include "platform/posix/keyboard_decoder.h"

#include "platform/native/code_page_437.h"
#include "platform/native/keyboard_scan_codes.h"

namespace {

constexpr uint8_t kDelete = 127;

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
constexpr unsigned kShiftBit = 1;
constexpr unsigned kAltBit = 2;
constexpr unsigned kCtrlBit = 4;

DecodedKey NeedMore() {
  return DecodedKey{0, false, KeyPress{0, 0}};
}
DecodedKey Dropped(size_t consumed) {
  return DecodedKey{consumed, false, KeyPress{0, 0}};
}
DecodedKey Character(size_t consumed, uint8_t character, uint8_t scanCode) {
  return DecodedKey{consumed, true, KeyPress{character, scanCode}};
}
DecodedKey Extended(size_t consumed, uint8_t scanCode) {
  return Character(consumed, 0, scanCode);
}
DecodedKey LoneEsc() {
  return Character(1, kEscKey, kEscScan);
}

DecodedKey Modified(size_t consumed, const ExtendedKeyScans& key, unsigned modifiers) {
  if (modifiers & kAltBit) return Extended(consumed, key.alt);
  if (modifiers & kCtrlBit) return Extended(consumed, key.ctrl);
  if (modifiers & kShiftBit) return Extended(consumed, key.shift);
  return Extended(consumed, key.plain);
}

unsigned ModifierBits(unsigned parameter) {
  return parameter >= 2 ? (parameter - 1) & 7 : 0;
}

// The cursor keys and F1-F4 by the final letter of a CSI or SS3 sequence.
const ExtendedKeyScans* KeyOfFinalLetter(uint8_t letter) {
  switch (letter) {
    case 'A':
      return &kUpScans;
    case 'B':
      return &kDownScans;
    case 'C':
      return &kRightScans;
    case 'D':
      return &kLeftScans;
    case 'H':
      return &kHomeScans;
    case 'F':
      return &kEndScans;
    case 'P':
      return &kFunctionKeyScans[0];
    case 'Q':
      return &kFunctionKeyScans[1];
    case 'R':
      return &kFunctionKeyScans[2];
    case 'S':
      return &kFunctionKeyScans[3];
  }
  return nullptr;
}

// The keys of "CSI n ~"; `shifted` is set for the VT220 F13-F20 that stand for Shift+F1-F8.
const ExtendedKeyScans* KeyOfTildeNumber(unsigned number, bool* shifted) {
  *shifted = false;
  switch (number) {
    case 1:
    case 7:
      return &kHomeScans;
    case 2:
      return &kInsertScans;
    case 3:
      return &kDeleteScans;
    case 4:
    case 8:
      return &kEndScans;
    case 5:
      return &kPageUpScans;
    case 6:
      return &kPageDownScans;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return &kFunctionKeyScans[number - 11];
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return &kFunctionKeyScans[number - 12];
    case 23:
    case 24:
      return &kFunctionKeyScans[number - 13];
  }
  constexpr unsigned kShiftedNumbers[8] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (kShiftedNumbers[i] != number) continue;
    *shifted = true;
    return &kFunctionKeyScans[i];
  }
  return nullptr;
}

// Up to two numeric parameters "n;m"; false for anything else. Missing ones are 1.
bool ReadParameters(const uint8_t* bytes, size_t count, unsigned* first, unsigned* second) {
  unsigned values[2] = {1, 1};
  int index = 0;
  bool digits = false;
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == ';') {
      if (++index == 2) return false;
      digits = false;
      continue;
    }
    if (bytes[i] < '0' || bytes[i] > '9') return false;
    if (!digits) values[index] = 0;
    digits = true;
    if (values[index] < 10000) values[index] = values[index] * 10 + (bytes[i] - '0');
  }
  *first = values[0];
  *second = values[1];
  return true;
}

// rxvt's modifiers of "CSI n ~": the final byte is ^ with Ctrl, $ with Shift, @ with both.
bool TildeFinal(uint8_t finalByte, unsigned* modifiers) {
  switch (finalByte) {
    case '~':
      return true;
    case '^':
      *modifiers |= kCtrlBit;
      return true;
    case '$':
      *modifiers |= kShiftBit;
      return true;
    case '@':
      *modifiers |= kCtrlBit | kShiftBit;
      return true;
  }
  return false;
}

// rxvt sends Up, Down, Right and Left with Shift (after CSI) or Ctrl (after SS3) by the final
// letter in lower case.
const ExtendedKeyScans* CursorKeyOfLowerLetter(uint8_t letter) {
  if (letter < 'a' || letter > 'd') return nullptr;
  return KeyOfFinalLetter(static_cast<uint8_t>(letter - 'a' + 'A'));
}

DecodedKey DecodePlain(uint8_t byte);
DecodedKey DecodeAltKey(uint8_t key);

// The kitty keyboard protocol's "CSI code ; modifiers u", as a terminal sends it when a program
// left the protocol on: the ASCII key with Ctrl or Alt as the PC gives it.
DecodedKey KittyKey(size_t consumed, unsigned code, unsigned modifiers) {
  if (code >= 0x80) return Dropped(consumed);
  const uint8_t key = static_cast<uint8_t>(code);
  if (modifiers & kAltBit) {
    const DecodedKey alt = DecodeAltKey(key);
    return alt.key.character == kEscKey ? Dropped(consumed) : Extended(consumed, alt.key.scanCode);
  }
  const bool controllable = (key >= '@' && key <= '_') || (key >= 'a' && key <= 'z');
  const uint8_t typed = (modifiers & kCtrlBit) && controllable ? key & 0x1F : key;
  if (typed == 0) return Dropped(consumed);
  DecodedKey plain = DecodePlain(typed);
  if (typed == kEscKey) plain.key.scanCode = kEscScan;
  plain.consumed = consumed;
  return plain;
}

// `held` carries modifiers known before the sequence began: Alt for an ESC in front of it.
DecodedKey CsiKey(size_t consumed, const uint8_t* parameters, size_t parameterCount,
                  uint8_t finalByte, unsigned held) {
  unsigned number, modifier;
  if (!ReadParameters(parameters, parameterCount, &number, &modifier)) return Dropped(consumed);
  unsigned modifiers = ModifierBits(modifier) | held;
  if (TildeFinal(finalByte, &modifiers)) {
    bool shifted;
    const ExtendedKeyScans* key = KeyOfTildeNumber(number, &shifted);
    if (key == nullptr) return Dropped(consumed);
    return Modified(consumed, *key, modifiers | (shifted ? kShiftBit : 0));
  }
  if (finalByte == 'u') return KittyKey(consumed, number, modifiers);
  if (number != 1) return Dropped(consumed);
  if (finalByte == 'Z') return Extended(consumed, kShiftTabScan);
  const ExtendedKeyScans* key = KeyOfFinalLetter(finalByte);
  if (key == nullptr && (key = CursorKeyOfLowerLetter(finalByte)) != nullptr)
    modifiers |= kShiftBit;
  if (key == nullptr) return Dropped(consumed);
  return Modified(consumed, *key, modifiers);
}

// The Linux console's F1-F5: ESC [ [ A-E.
DecodedKey LinuxFunctionKey(const uint8_t* bytes, size_t count, bool final, unsigned held) {
  if (count < 4) return final ? LoneEsc() : NeedMore();
  if (bytes[3] >= 'A' && bytes[3] <= 'E')
    return Modified(4, kFunctionKeyScans[bytes[3] - 'A'], held);
  return Dropped(4);
}

// X10's mouse report, "ESC [ M" and three bytes: button, column, row; no key.
DecodedKey X10MouseReport(size_t count, bool final) {
  constexpr size_t kLength = 6;
  if (count >= kLength) return Dropped(kLength);
  return final ? Dropped(count) : NeedMore();
}

// ESC [ parameters intermediates final, as ECMA-48 shapes it; only rxvt's $ right after the
// parameters ends a key sequence although it is an intermediate byte.
DecodedKey DecodeCsi(const uint8_t* bytes, size_t count, bool final, unsigned held) {
  if (count >= 3 && bytes[2] == '[') return LinuxFunctionKey(bytes, count, final, held);
  if (count >= 3 && bytes[2] == 'M') return X10MouseReport(count, final);
  size_t i = 2;
  while (i < count && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const size_t parametersEnd = i;
  if (i < count && bytes[i] == '$') return CsiKey(i + 1, bytes + 2, i - 2, '$', held);
  while (i < count && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i == count) {
    if (count >= kLongestKeySequence) return Dropped(count);
    return final ? LoneEsc() : NeedMore();
  }
  if (bytes[i] < 0x40 || bytes[i] > 0x7E) return Dropped(i);
  if (i != parametersEnd) return Dropped(i + 1);
  return CsiKey(i + 1, bytes + 2, parametersEnd - 2, bytes[i], held);
}

// The character of a key of the keypad in application mode ("ESC O" and a letter), 0 for none:
// Enter, the digits, the operators and the decimal point.
uint8_t KeypadCharacter(uint8_t letter) {
  if (letter >= 'p' && letter <= 'y') return static_cast<uint8_t>('0' + letter - 'p');
  switch (letter) {
    case 'M':
      return kEnterKey;
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    case 'X':
      return '=';
  }
  return 0;
}

// ESC O letter, or ESC O modifier letter as older xterms send it; rxvt's Ctrl with a cursor key
// is ESC O and the letter in lower case.
DecodedKey DecodeSs3(const uint8_t* bytes, size_t count, bool final, unsigned held) {
  if (count < 3) return final ? Extended(2, kLetterScans['o' - 'a']) : NeedMore();
  unsigned modifier = 1;
  size_t letterAt = 2;
  if (bytes[2] >= '2' && bytes[2] <= '8') {
    if (count < 4) return final ? LoneEsc() : NeedMore();
    modifier = bytes[2] - '0';
    letterAt = 3;
  }
  const uint8_t keypad = letterAt == 2 ? KeypadCharacter(bytes[2]) : 0;
  if (keypad != 0) {
    const DecodedKey typed = DecodePlain(keypad);
    return Character(3, typed.key.character, typed.key.scanCode);
  }
  unsigned modifiers = ModifierBits(modifier) | held;
  const ExtendedKeyScans* key = KeyOfFinalLetter(bytes[letterAt]);
  if (key == nullptr && letterAt == 2 && (key = CursorKeyOfLowerLetter(bytes[2])) != nullptr)
    modifiers |= kCtrlBit;
  if (key == nullptr) return Dropped(letterAt + 1);
  return Modified(letterAt + 1, *key, modifiers);
}

// Alt+letter and Alt+digit as ESC followed by the key; Esc itself for anything else.
DecodedKey DecodeAltKey(uint8_t key) {
  if (key >= 'a' && key <= 'z') return Extended(2, kLetterScans[key - 'a']);
  if (key >= 'A' && key <= 'Z') return Extended(2, kLetterScans[key - 'A']);
  if (key >= '1' && key <= '9') return Extended(2, static_cast<uint8_t>(kAltOneScan + key - '1'));
  if (key == '0') return Extended(2, kAltZeroScan);
  if (key == '-') return Extended(2, kAltMinusScan);
  if (key == '=') return Extended(2, kAltEqualsScan);
  return LoneEsc();
}

// ESC in front of a whole CSI or SS3 sequence, as rxvt sends Alt with a function or cursor key:
// that key with Alt. A sequence cut short leaves the first ESC a lone Esc; one still unfinished
// at the longest length is dropped, as a plain one is.
DecodedKey DecodeAltSequence(const uint8_t* bytes, size_t count, bool final) {
  if (count == 2) return final ? LoneEsc() : NeedMore();
  const bool full = count >= kLongestKeySequence;
  DecodedKey inner;
  if (bytes[2] == '[')
    inner = DecodeCsi(bytes + 1, count - 1, final && !full, kAltBit);
  else if (bytes[2] == 'O')
    inner = DecodeSs3(bytes + 1, count - 1, final && !full, kAltBit);
  else
    return LoneEsc();
  if (inner.consumed == 0) return full ? Dropped(count) : NeedMore();
  if (inner.consumed < 3) return LoneEsc();
  inner.consumed += 1;
  return inner;
}

DecodedKey DecodeEscape(const uint8_t* bytes, size_t count, bool final) {
  if (count == 1) return final ? LoneEsc() : NeedMore();
  if (bytes[1] == '[') return DecodeCsi(bytes, count, final, 0);
  if (bytes[1] == 'O') return DecodeSs3(bytes, count, final, 0);
  if (bytes[1] == kEscKey) return DecodeAltSequence(bytes, count, final);
  return DecodeAltKey(bytes[1]);
}

// A character cut short waits for the rest; a bad or overlong one is dropped.
DecodedKey DecodeUtf8(const uint8_t* bytes, size_t count, bool final) {
  uint32_t codePoint;
  size_t length;
  uint8_t glyph;
  if (DecodeUtf8Character(bytes, count, &codePoint, &length))
    return UpperGlyphOf(codePoint, &glyph) ? Character(length, glyph, 0) : Dropped(length);
  size_t continued = 1;
  while (continued < length && continued < count && (bytes[continued] & 0xC0) == 0x80) ++continued;
  if (continued == length) return Dropped(length);  // all there, so an overlong form
  if (continued == count && count < length && !final) return NeedMore();
  return Dropped(1);
}

DecodedKey DecodePlain(uint8_t byte) {
  if (byte == 0) return Extended(1, kCtrlAtScan);
  if (byte == kBackspaceKey || byte == kDelete) return Character(1, kBackspaceKey, kBackspaceScan);
  if (byte == kEnterKey) return Character(1, kEnterKey, kEnterScan);
  return Character(1, byte, 0);
}

// A letter with a combining mark after it is the precomposed letter, as input methods send it in
// one write; a letter that may take a mark waits while the mark's two bytes may still come.
DecodedKey DecodeLetter(const uint8_t* bytes, size_t count, bool final) {
  constexpr uint8_t kMarkLead = 0xCC;  // U+0300-U+033F, the marks that compose into the code page
  if (!TakesCombiningMark(bytes[0])) return DecodePlain(bytes[0]);
  if (count == 1 || (count == 2 && bytes[1] == kMarkLead))
    return final ? DecodePlain(bytes[0]) : NeedMore();
  uint32_t mark;
  size_t length;
  uint8_t glyph;
  if (DecodeUtf8Character(bytes + 1, count - 1, &mark, &length) &&
      ComposedGlyph(bytes[0], mark, &glyph))
    return Character(1 + length, glyph, 0);
  return DecodePlain(bytes[0]);
}

}  // namespace

DecodedKey DecodeKey(const uint8_t* bytes, size_t count, bool final) {
  if (count == 0) return NeedMore();
  if (count > kLongestKeySequence) count = kLongestKeySequence;
  if (bytes[0] == kEscKey) return DecodeEscape(bytes, count, final);
  if (bytes[0] < 0x80) return DecodeLetter(bytes, count, final);
  return DecodeUtf8(bytes, count, final);
}
