// The 80x25 PC text screen as a model: cells with their attributes, the cursor and the colour in
// force. Backends draw from it; tests read it.
#pragma once

#include <cstdint>

constexpr uint8_t kScreenRows = 25;
constexpr uint8_t kScreenColumns = 80;

struct ScreenCell {
  uint8_t glyph;
  uint8_t attribute;
};

// Rows and columns count from 0. The counters only grow, so a renderer learns what happened
// during a write by comparing them before and after.
struct TextScreen {
  ScreenCell cells[kScreenRows][kScreenColumns];
  uint8_t cursorRow;
  uint8_t cursorColumn;
  uint8_t attribute;
  uint32_t scrollCount;  // rows scrolled up so far
  uint32_t bellCount;    // BEL bytes written so far
};

// BEL, BS, LF and CR act on the screen; every other byte is drawn as a glyph.
inline bool ActsAsControl(uint8_t byte) {
  return byte == 7 || byte == 8 || byte == 10 || byte == 13;
}

// Blanks every cell in the current attribute and puts the cursor top left.
void ClearTextScreen(TextScreen& screen);

// attribute = (attribute AND 0x70) OR colour: background kept, blink off.
void SetScreenColour(TextScreen& screen, uint8_t colour);

// One byte of output at the cursor, wrapping past the last column and scrolling below the last
// row (the new row blank in the current attribute).
void PutScreenByte(TextScreen& screen, uint8_t byte);

// The same, the byte drawn as its glyph whatever it is: a control byte too.
void PutScreenGlyph(TextScreen& screen, uint8_t glyph);
