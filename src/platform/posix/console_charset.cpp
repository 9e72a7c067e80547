/*
 * Translates between code page 437 glyphs and the bytes of an 8-bit locale through two tables,
 * with UTF-8 as the step between them. LearnCharacterSet fills both through iconv and sets the
 * flag only when both directions can be converted; the lookups then only read the tables. For a
 * UTF-8 or ASCII locale the tables stay zero, so LocaleByteOfGlyph means something only while
 * EightBitCharacterSet is true.
 */
#include "platform/posix/console_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include "platform/native/code_page_437.h"

namespace {

constexpr uint8_t kUnknown = '?';

bool eightBit = false;
uint8_t byteOfGlyph[256];
uint8_t glyphOfByte[128];  // for the bytes 128-255; 0 for none

constexpr size_t kLongestConverted = 8;

// The bytes `from` gives through `converter` from its initial state, put in `out`: how many, or -1
// where it cannot convert them.
int Convert(iconv_t converter, const char* from, size_t length, char (&out)[kLongestConverted]) {
  char* in = const_cast<char*>(from);
  char* at = out;
  size_t outLeft = sizeof out;
  // Drops any shift state left by the character before, or by a failed conversion, so that each
  // result stands alone.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  // Output longer than the buffer also fails here. A positive return counts approximated
  // characters and is accepted.
  if (iconv(converter, &in, &length, &at, &outLeft) == static_cast<size_t>(-1)) return -1;
  return static_cast<int>(at - out);
}

// The one byte `from` gives through `converter`, or false.
bool ConvertToOneByte(iconv_t converter, const char* from, size_t length, uint8_t* byte) {
  char out[kLongestConverted];
  // A glyph must fill exactly one cell, so an approximation of several characters is refused.
  if (Convert(converter, from, length, out) != 1) return false;
  *byte = static_cast<uint8_t>(out[0]);
  return true;
}

void LearnOutput(iconv_t toLocale) {
  for (int glyph = 0; glyph < 256; ++glyph) {
    char utf8[kLongestGlyphUtf8];
    const int length = GlyphToUtf8(static_cast<uint8_t>(glyph), utf8);
    if (!ConvertToOneByte(toLocale, utf8, static_cast<size_t>(length), &byteOfGlyph[glyph]))
      byteOfGlyph[glyph] = glyph < 0x80 ? static_cast<uint8_t>(glyph) : kUnknown;
  }
}

void LearnInput(iconv_t fromLocale) {
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char in[1] = {static_cast<char>(byte)};
    char utf8[kLongestConverted];
    const int length = Convert(fromLocale, in, 1, utf8);
    uint32_t codePoint;
    size_t decoded;
    // Cleared first, so a byte that cannot be converted or has no glyph stays "none". In
    // ISO-8859-1, byte 0xE9 becomes the UTF-8 bytes C3 A9, and entry 0x69 gets glyph 0x82.
    glyphOfByte[byte - 0x80] = 0;
    if (length >= 0 && DecodeUtf8Character(reinterpret_cast<const uint8_t*>(utf8),
                                           static_cast<size_t>(length), &codePoint, &decoded))
      UpperGlyphOf(codePoint, &glyphOfByte[byte - 0x80]);
  }
}

}  // namespace

void LearnCharacterSet() {
  // Must come before nl_langinfo, which would otherwise describe the C locale every program starts
  // in.
  setlocale(LC_CTYPE, "");
  const char* set = nl_langinfo(CODESET);
  if (set == nullptr || std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "ANSI_X3.4-1968") == 0)
    return;
  char translit[64];
  // Leaves room for the suffix: at most 52 characters, then 10 for "//TRANSLIT" and the terminator
  // make 63 of 64. strncpy does not terminate a name it cuts, so the next line does.
  std::strncpy(translit, set, sizeof translit - 12);
  translit[sizeof translit - 12] = '\0';
  std::strcat(translit, "//TRANSLIT");
  const iconv_t toLocale = iconv_open(translit, "UTF-8");
  const iconv_t fromLocale = iconv_open("UTF-8", set);
  // If either converter is missing, neither table is used and the terminal is treated as UTF-8.
  if (toLocale != reinterpret_cast<iconv_t>(-1) && fromLocale != reinterpret_cast<iconv_t>(-1)) {
    LearnOutput(toLocale);
    LearnInput(fromLocale);
    eightBit = true;
  }
  if (toLocale != reinterpret_cast<iconv_t>(-1)) iconv_close(toLocale);
  if (fromLocale != reinterpret_cast<iconv_t>(-1)) iconv_close(fromLocale);
}

bool EightBitCharacterSet() {
  return eightBit;
}

uint8_t LocaleByteOfGlyph(uint8_t glyph) {
  return byteOfGlyph[glyph];
}

bool GlyphOfLocaleByte(uint8_t byte, uint8_t* glyph) {
  // The lower half stands for itself, byte 0 included, so 0 means "no glyph" only for bytes from
  // 0x80 up.
  if (byte < 0x80) {
    *glyph = byte;
    return true;
  }
  *glyph = glyphOfByte[byte - 0x80];
  return *glyph != 0;
}
