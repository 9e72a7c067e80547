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

// The one byte `from` gives through `converter`, or false.
bool ConvertToOneByte(iconv_t converter, const char* from, size_t length, uint8_t* byte) {
  char* in = const_cast<char*>(from);
  char out[8];
  char* at = out;
  size_t outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &length, &at, &outLeft) == static_cast<size_t>(-1)) return false;
  if (at - out != 1) return false;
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
    char* from = const_cast<char*>(in);
    size_t inLeft = 1;
    uint8_t utf8[8];
    char* at = reinterpret_cast<char*>(utf8);
    size_t outLeft = sizeof utf8;
    iconv(fromLocale, nullptr, nullptr, nullptr, nullptr);
    uint32_t codePoint;
    size_t length;
    glyphOfByte[byte - 0x80] = 0;
    if (iconv(fromLocale, &from, &inLeft, &at, &outLeft) == static_cast<size_t>(-1)) continue;
    if (DecodeUtf8Character(utf8, static_cast<size_t>(at - reinterpret_cast<char*>(utf8)),
                            &codePoint, &length))
      UpperGlyphOf(codePoint, &glyphOfByte[byte - 0x80]);
  }
}

}  // namespace

void LearnCharacterSet() {
  setlocale(LC_CTYPE, "");
  const char* set = nl_langinfo(CODESET);
  if (set == nullptr || std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "ANSI_X3.4-1968") == 0)
    return;
  char translit[64];
  std::strncpy(translit, set, sizeof translit - 12);
  translit[sizeof translit - 12] = '\0';
  std::strcat(translit, "//TRANSLIT");
  const iconv_t toLocale = iconv_open(translit, "UTF-8");
  const iconv_t fromLocale = iconv_open("UTF-8", set);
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
  if (byte < 0x80) {
    *glyph = byte;
    return true;
  }
  *glyph = glyphOfByte[byte - 0x80];
  return *glyph != 0;
}
