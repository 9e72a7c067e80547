// The PC text screen and keyboard as the dialogue sees them: the backend's console (backend.h)
// and the shared text output, key reads and line editing. No operation fails; a Ctrl-Break
// noticed after a key read or a write ends the program with "^C" and exit status 255.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/bounded_text.h"

// The colours of the dialogue, as numbers of the PC text palette.
namespace Palette {
constexpr uint8_t kGreen = 2;
constexpr uint8_t kCyan = 3;
constexpr uint8_t kBrightWhite = 15;
}  // namespace Palette

// ShowText, then a pending Ctrl-Break is acted on.
void WriteText(Text text);

// WriteText, then CR LF.
void WriteLine(Text text);

// Edits one line on the screen and gives its first `maximum` characters (the rest is dropped);
// returns how many were stored in `into`.
uint16_t ReadEditedLine(char* into, uint16_t maximum);

// Waits for a key without echo. An extended key gives 0 and leaves its scan code pending,
// which the next call returns at once.
uint8_t ReadKeyChar();

template <uint16_t Capacity>
void ReadLineBounded(BoundedText<Capacity>& text) {
  text.length = ReadEditedLine(text.bytes, Capacity);
}
