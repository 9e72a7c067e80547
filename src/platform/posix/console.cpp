// The console on the controlling terminal: a TextScreen model is the truth, and every write is
// shown by drawing the cells it changed. The terminal cannot tell the colour under the cursor, so
// the run starts with attribute 0x07.
#include "platform/posix/console.h"

#include "platform/backend.h"
#include "platform/native/native_host.h"
#include "platform/posix/console_handover.h"
#include "platform/posix/console_input.h"
#include "platform/posix/console_output.h"
#include "platform/posix/console_terminal.h"
#include "platform/posix/stop_signals.h"

namespace {

constexpr uint8_t kStartAttribute = 0x07;
constexpr uint8_t kBlank = ' ';

TextScreen screen;

// Draws the cells of the screen rows from `first` on that the terminal shows.
void ShowRows(uint8_t first) {
  for (uint8_t row = first; row < kScreenRows; ++row) {
    if (!RowInView(row)) continue;
    for (uint8_t column = 0; column < kScreenColumns; ++column)
      if (screen.cells[row][column].glyph != kBlank)
        ShowCell(row, column, screen.cells[row][column]);
  }
}

// On a terminal shorter than the screen: the view follows `row` down.
void KeepInView(uint8_t row) {
  const uint8_t broughtIn = ShowRowInView(row, screen.attribute);
  if (broughtIn < kScreenRows) ShowRows(broughtIn);
}

// The byte at the cursor: a control acts, unless `asGlyph` draws every byte as its glyph.
void ShowByte(uint8_t byte, bool asGlyph) {
  const uint8_t row = screen.cursorRow;
  const uint8_t column = screen.cursorColumn;
  const uint32_t scrolls = screen.scrollCount;
  const uint32_t bells = screen.bellCount;
  const ScreenCell written{byte, screen.attribute};  // a wrap may scroll it away from its row
  if (asGlyph)
    PutScreenGlyph(screen, byte);
  else
    PutScreenByte(screen, byte);
  if (asGlyph || !ActsAsControl(byte)) {
    KeepInView(row);
    ShowCell(row, column, written);
  }
  if (screen.scrollCount != scrolls)
    ScrollTerminalUp(screen.scrollCount - scrolls, screen.attribute);
  if (screen.bellCount != bells) RingTerminalBell();
}

// The last screen row holding a glyph other than a blank, or -1.
int LastDrawnRow() {
  for (int row = kScreenRows - 1; row >= 0; --row)
    for (const ScreenCell& cell : screen.cells[row])
      if (cell.glyph != kBlank) return row;
  return -1;
}

// An end leaves the cursor at the start of the line below what was drawn, unless it stands there.
void KeepEndPlace() {
  const int last = LastDrawnRow();
  if (screen.cursorColumn == 0 && screen.cursorRow > last) {
    KeepEndBelowRow(0);
    return;
  }
  const int row = last > screen.cursorRow ? last : screen.cursorRow;
  const int shown = row - ViewTop() + 1;
  const int rows = TerminalRows() < kScreenRows ? TerminalRows() : int{kScreenRows};
  KeepEndBelowRow(static_cast<unsigned>(shown < 1 ? 1 : shown > rows ? rows : shown));
}

// The line being written stays visible: the cursor is shown where it stands.
void ShowCursor() {
  KeepInView(screen.cursorRow);
  PlaceTerminalCursor(screen.cursorRow, screen.cursorColumn);
  SendTerminalOutput();
  KeepEndPlace();
}

// Puts the model's cursor where the terminal's is, kept within the shown rows and 80 columns.
void FollowTerminalCursor(uint8_t row, uint8_t column) {
  const unsigned shown = ViewTop() + row;
  screen.cursorRow = shown < kScreenRows ? static_cast<uint8_t>(shown) : kScreenRows - 1;
  screen.cursorColumn = column < kScreenColumns ? column : kScreenColumns - 1;
}

}  // namespace

void ReclaimConsole() {
  TakeContinue();  // a stop while the program ran ends here too, its cells kept
  RetakeTerminal();
  ForgetTerminalState();
  uint8_t row, column;
  if (AskCursorPosition(&row, &column)) FollowTerminalCursor(row, column);
  SetScreenScrollRegion();
  ShowCursor();
}

void ActOnContinue() {
  const bool continued = TakeContinue();
  if (!TakeResize() && !continued) return;
  RetakeTerminal();
  LearnTerminalSize();
  ForgetTerminalState();
  SetTerminalSize(TerminalRows(), TerminalColumns());
  SetScreenScrollRegion();
  ClearTerminal(screen.attribute);
  ShowRowInView(screen.cursorRow, screen.attribute);
  ShowRows(0);
  ShowCursor();
}

void ConsoleInit() {
  TakeTerminal();
  SetTerminalSize(TerminalRows(), TerminalColumns());
  screen.attribute = kStartAttribute;
  ClearTextScreen(screen);
  ForgetTerminalState();
  uint8_t row, column;
  if (AskCursorPosition(&row, &column)) FollowTerminalCursor(row, column);
  SetScreenScrollRegion();
  ShowCursor();
}

void ClearScreen() {
  ClearTextScreen(screen);
  ClearTerminal(screen.attribute);
  SendTerminalOutput();
  KeepEndPlace();
}

void SetTextColour(uint8_t colour) {
  SetScreenColour(screen, colour);
}

void ShowText(const char* bytes, uint16_t length) {
  ActOnContinue();
  for (uint16_t i = 0; i < length; ++i) ShowByte(static_cast<uint8_t>(bytes[i]), false);
  ShowCursor();
}

void ShowGlyphs(Text text) {
  ActOnContinue();
  for (uint16_t i = 0; i < text.length; ++i) ShowByte(static_cast<uint8_t>(text.bytes[i]), true);
  ShowCursor();
}

uint8_t ScreenCursorColumn() {
  return screen.cursorColumn;
}
