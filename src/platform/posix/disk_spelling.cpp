// DOS names in code page 437 and host names in UTF-8, converted both ways.
#include "platform/posix/disk_spelling.h"

#include <cstdint>

#include "platform/native/code_page_437.h"

std::string HostSpellingOf(const std::string& dosName) {
  std::string hostName;
  for (char c : dosName) {
    // Where char is signed, bytes from 80h up are negative and would pass the test below as ASCII
    // without this cast.
    const uint8_t byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      hostName.push_back(c);
      continue;
    }
    // The count returned, not a terminating NUL, says how much of the buffer is appended.
    char utf8[kLongestGlyphUtf8];
    hostName.append(utf8, static_cast<size_t>(GlyphToUtf8(byte, utf8)));
  }
  return hostName;
}

bool DosSpellingOf(const std::string& hostName, std::string* dosName) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(hostName.data());
  dosName->clear();
  for (size_t at = 0; at < hostName.size();) {
    if (bytes[at] < 0x80) {
      dosName->push_back(static_cast<char>(bytes[at++]));
      continue;
    }
    uint32_t codePoint = 0;
    size_t length = 0;
    uint8_t glyph = 0;
    // `codePoint` is looked up only once decoding has succeeded. On failure `dosName` keeps the
    // characters converted so far.
    if (!DecodeUtf8Character(bytes + at, hostName.size() - at, &codePoint, &length) ||
        !UpperGlyphOf(codePoint, &glyph))
      return false;
    dosName->push_back(static_cast<char>(glyph));
    at += length;
  }
  return true;
}
