// What a started program writes to its terminal, as the PC screen shows it: the locale's
// characters (UTF-8 or an 8-bit set) as their code page 437 glyph ('?' where the code page has
// none), CR, LF, BS and BEL as on the PC,
// a tab as blanks to the next eighth column; escape sequences and other control bytes show
// nothing. A character or sequence split between two writes is taken whole.
#pragma once

#include <cstddef>
#include <cstdint>

void ShowProgramOutput(const uint8_t* bytes, size_t count);

// A fresh program: nothing begun is carried over from the one before.
void StartProgramOutput();
