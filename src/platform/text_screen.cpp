/*
 * Applies output to the screen model byte by byte: control bytes move the cursor or count a bell,
 * the rest become cells. Wrapped glyphs and line feeds share one way down, so both scroll at the
 * last row. Cells are indexed unchecked, so the cursor must stay within 80x25.
 */
#include "platform/text_screen.h"

namespace {

constexpr uint8_t kBlank = ' ';

void BlankRow(TextScreen& screen, uint8_t row) {
  for (uint8_t column = 0; column < kScreenColumns; ++column)
    screen.cells[row][column] = ScreenCell{kBlank, screen.attribute};
}

void ScrollUp(TextScreen& screen) {
  for (uint8_t row = 1; row < kScreenRows; ++row)
    for (uint8_t column = 0; column < kScreenColumns; ++column)
      screen.cells[row - 1][column] = screen.cells[row][column];
  BlankRow(screen, kScreenRows - 1);
  ++screen.scrollCount;
}

void LineFeed(TextScreen& screen) {
  if (screen.cursorRow + 1 < kScreenRows)
    ++screen.cursorRow;
  else
    ScrollUp(screen);
}

}  // namespace

void PutScreenGlyph(TextScreen& screen, uint8_t glyph) {
  screen.cells[screen.cursorRow][screen.cursorColumn] = ScreenCell{glyph, screen.attribute};
  // A glyph in column 79 wraps at once, leaving the cursor in column 0 of the next row.
  if (++screen.cursorColumn < kScreenColumns) return;
  screen.cursorColumn = 0;
  LineFeed(screen);
}

void ClearTextScreen(TextScreen& screen) {
  for (uint8_t row = 0; row < kScreenRows; ++row) BlankRow(screen, row);
  screen.cursorRow = 0;
  screen.cursorColumn = 0;
}

void SetScreenColour(TextScreen& screen, uint8_t colour) {
  // Attribute 0x9E with colour 0x0A gives 0x1A.
  screen.attribute = static_cast<uint8_t>((screen.attribute & 0x70) | colour);
}

void PutScreenByte(TextScreen& screen, uint8_t byte) {
  switch (byte) {
    case 7:
      ++screen.bellCount;
      break;
    case 8:
      if (screen.cursorColumn > 0) --screen.cursorColumn;
      break;
    case 10:
      LineFeed(screen);
      break;
    case 13:
      screen.cursorColumn = 0;
      break;
    default:
      PutScreenGlyph(screen, byte);
  }
}
