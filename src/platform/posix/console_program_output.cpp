#include "platform/posix/console_program_output.h"

#include "platform/backend.h"
#include "platform/native/code_page_437.h"
#include "platform/posix/console_charset.h"
#include "platform/posix/console_screen.h"
#include "platform/text_screen.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kUnknownGlyph = '?';
constexpr uint8_t kTabWidth = 8;
constexpr size_t kShownCapacity = 256;

enum class Reading { kText, kEscape, kControlSequence, kOperatingString, kStringEscape };

Reading reading = Reading::kText;
uint8_t character[4];  // a UTF-8 character begun
size_t characterLength = 0;

char shown[kShownCapacity];
uint16_t shownCount = 0;
// The cursor's column after what is gathered in `shown`.
uint8_t column = 0;

void Flush() {
  if (shownCount != 0) ShowText(shown, shownCount);
  shownCount = 0;
}

void Show(uint8_t byte) {
  if (shownCount == kShownCapacity) Flush();
  shown[shownCount++] = static_cast<char>(byte);
  if (byte == '\r') column = 0;
  if (byte == '\b' && column > 0) --column;
  if (byte >= ' ') column = static_cast<uint8_t>((column + 1) % kScreenColumns);
}

void ShowControl(uint8_t byte) {
  if (byte == '\a' || byte == '\b' || byte == '\n' || byte == '\r') Show(byte);
  if (byte != '\t') return;
  do Show(' ');
  while (column % kTabWidth != 0);
}

// The bytes of a UTF-8 character as they come; a broken one shows as the unknown glyph.
void TakeCharacterByte(uint8_t byte) {
  character[characterLength++] = byte;
  uint32_t codePoint;
  size_t length;
  uint8_t glyph;
  if (DecodeUtf8Character(character, characterLength, &codePoint, &length)) {
    Show(UpperGlyphOf(codePoint, &glyph) ? glyph : kUnknownGlyph);
    characterLength = 0;
  } else if (length == 0 || characterLength >= length) {
    Show(kUnknownGlyph);
    characterLength = 0;
  }
}

void TakeText(uint8_t byte) {
  if (characterLength != 0 && (byte & 0xC0) != 0x80) {
    Show(kUnknownGlyph);
    characterLength = 0;
  }
  uint8_t glyph;
  if (byte == kEsc)
    reading = Reading::kEscape;
  else if (byte >= 0x80 && EightBitCharacterSet())
    Show(GlyphOfLocaleByte(byte, &glyph) ? glyph : kUnknownGlyph);
  else if (byte >= 0x80)
    TakeCharacterByte(byte);
  else if (byte >= ' ' && byte < 0x7F)
    Show(byte);
  else
    ShowControl(byte);
}

// ESC and what follows it up to the end of its sequence: a control sequence (ESC [) to its final
// byte, an operating system command or other string (ESC ], P, ^, _) to BEL or ESC \.
void TakeEscaped(uint8_t byte) {
  switch (reading) {
    case Reading::kEscape:
      if (byte == '[')
        reading = Reading::kControlSequence;
      else if (byte == ']' || byte == 'P' || byte == '^' || byte == '_')
        reading = Reading::kOperatingString;
      else if (byte < 0x20 || byte > 0x2F)
        reading = Reading::kText;
      break;
    case Reading::kControlSequence:
      if (byte >= 0x40 && byte <= 0x7E) reading = Reading::kText;
      break;
    case Reading::kOperatingString:
      if (byte == '\a') reading = Reading::kText;
      if (byte == kEsc) reading = Reading::kStringEscape;
      break;
    case Reading::kStringEscape:
      reading = byte == '\\' ? Reading::kText : Reading::kOperatingString;
      break;
    case Reading::kText:
      break;
  }
}

}  // namespace

void StartProgramOutput() {
  reading = Reading::kText;
  characterLength = 0;
}

void ShowProgramOutput(const uint8_t* bytes, size_t count) {
  column = ScreenCursorColumn();
  for (size_t i = 0; i < count; ++i) {
    if (reading == Reading::kText)
      TakeText(bytes[i]);
    else
      TakeEscaped(bytes[i]);
  }
  Flush();
}
