// The character set of the locale (LC_CTYPE), which the terminal is taken to use both ways: UTF-8
// (also for the C locale's ASCII, as most terminals there are UTF-8 ones), or an 8-bit set that
// iconv knows, code page 437 converted to and from it (a glyph the set lacks shows as its
// nearest iconv gives, or '?'; a typed character code page 437 lacks is no key).
#pragma once

#include <cstdint>

// Learns the locale's set; once, before anything is shown or read.
void LearnCharacterSet();

// True for an 8-bit set, false for UTF-8.
bool EightBitCharacterSet();

// The set's byte that shows `glyph`.
uint8_t LocaleByteOfGlyph(uint8_t glyph);

// The glyph of the set's byte 128-255; false when code page 437 has none.
bool GlyphOfLocaleByte(uint8_t byte, uint8_t* glyph);
