// Code page 437, the PC's glyphs: shown on the terminal as Unicode, typed back as their byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kLongestGlyphUtf8 = 3;

// The UTF-8 form of the glyph into `into` (room for kLongestGlyphUtf8); gives its length.
int GlyphToUtf8(uint8_t glyph, char* into);

// The code point of the glyph the PC shows for the byte, a control byte's too (BEL is a bullet).
uint16_t CodePointOfGlyph(uint8_t glyph);

// The byte whose glyph is this code point, or a code point below 20h as the byte it is; false
// when code page 437 has no glyph for it.
bool GlyphOfCodePoint(uint32_t codePoint, uint8_t* glyph);

// The byte 128-255 whose glyph is this code point; false when code page 437 has none there.
bool UpperGlyphOf(uint32_t codePoint, uint8_t* glyph);

// Whether the ASCII letter takes a combining mark into a letter code page 437 holds.
bool TakesCombiningMark(uint8_t base);

// The byte of the ASCII letter with the combining mark composed onto it, as Unicode's canonical
// composition has it; false when they do not compose or code page 437 lacks the result.
bool ComposedGlyph(uint8_t base, uint32_t mark, uint8_t* glyph);

// The code point of the UTF-8 character that starts `bytes` (`count` of them) and its length;
// false when the bytes are no complete, shortest-form character of 2 to 4 bytes. `length` is the
// one the lead byte announces (0 for no lead byte) even then.
bool DecodeUtf8Character(const uint8_t* bytes, size_t count, uint32_t* codePoint, size_t* length);

// The UTF-8 text in code page 437; false when it is no UTF-8 or holds a character the code page
// lacks.
bool Utf8ToCodePage437(const std::string& utf8, std::string* text);
