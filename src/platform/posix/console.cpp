// The console on the controlling terminal: a TextScreen model is the truth, and every write is
// shown by drawing the cells it changed. The terminal cannot tell the colour under the cursor, so
// the run starts with attribute 0x07.
#include <time.h>

#include "platform/backend.h"
#include "platform/native/native_host.h"
#include "platform/posix/console_charset.h"
#include "platform/posix/console_handover.h"
#include "platform/posix/console_input.h"
#include "platform/posix/console_output.h"
#include "platform/posix/console_screen.h"
#include "platform/posix/console_terminal.h"
#include "platform/posix/stop_signals.h"

namespace {

constexpr uint8_t kStartAttribute = 0x07;
constexpr uint8_t kBlank = ' ';

TextScreen screen;
// The terminal shows the screen blank, as cleared, nothing drawn since: a clear then sends nothing.
bool terminalBlank = false;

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

// A cell written as it stood: the terminal shows it already (a blank shows no foreground).
bool Unchanged(ScreenCell before, ScreenCell written) {
  if (before.glyph != written.glyph) return false;
  if (before.attribute == written.attribute) return true;
  return written.glyph == kBlank && (before.attribute & 0x70) == (written.attribute & 0x70);
}

// The byte at the cursor: a control acts, unless `asGlyph` draws every byte as its glyph. A cell
// that does not change is not sent, unless the terminal's cursor stands there anyway (its one
// byte is then shorter than moving the cursor past it).
void ShowByte(uint8_t byte, bool asGlyph) {
  const uint8_t row = screen.cursorRow;
  const uint8_t column = screen.cursorColumn;
  const uint32_t scrolls = screen.scrollCount;
  const uint32_t bells = screen.bellCount;
  const ScreenCell before = screen.cells[row][column];
  const ScreenCell written{byte, screen.attribute};  // a wrap may scroll it away from its row
  if (asGlyph)
    PutScreenGlyph(screen, byte);
  else
    PutScreenByte(screen, byte);
  if (asGlyph || !ActsAsControl(byte)) {
    KeepInView(row);
    if (!Unchanged(before, written) || TerminalCursorAt(row, column))
      ShowCell(row, column, written);
    terminalBlank = terminalBlank && written.glyph == kBlank;
  }
  if (screen.scrollCount != scrolls) {
    ScrollTerminalUp(screen.scrollCount - scrolls, screen.attribute);
    terminalBlank = false;
  }
  if (screen.bellCount != bells) RingTerminalBell();
}

// How many of the glyphs ahead land on cells that show them already, within the cursor's row
// (short of its last column, so no wrap or scroll falls among them).
uint16_t UnchangedRun(const char* bytes, uint16_t count, bool asGlyph) {
  const ScreenCell* cells = screen.cells[screen.cursorRow];
  uint16_t run = 0;
  while (run < count && screen.cursorColumn + run < kScreenColumns - 1) {
    const uint8_t byte = static_cast<uint8_t>(bytes[run]);
    if (!asGlyph && ActsAsControl(byte)) break;
    if (!Unchanged(cells[screen.cursorColumn + run], ScreenCell{byte, screen.attribute})) break;
    ++run;
  }
  return run;
}

// The bytes at the cursor; a run of cells that show them already, long enough that moving the
// terminal's cursor past it is shorter, is taken into the screen without being sent.
void ShowBytes(const char* bytes, uint16_t length, bool asGlyph) {
  constexpr uint16_t kLongestCursorMove = 8;  // ESC [ 25 ; 80 H
  for (uint16_t i = 0; i < length;) {
    const uint16_t run = UnchangedRun(bytes + i, static_cast<uint16_t>(length - i), asGlyph);
    if (run < kLongestCursorMove) {
      ShowByte(static_cast<uint8_t>(bytes[i++]), asGlyph);
      continue;
    }
    for (uint16_t k = 0; k < run; ++k)
      screen.cells[screen.cursorRow][screen.cursorColumn++] =
          ScreenCell{static_cast<uint8_t>(bytes[i++]), screen.attribute};
  }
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
  terminalBlank = false;  // what the program printed is not in the screen
  TakeContinue();         // a stop while the program ran ends here too, its cells kept
  RetakeTerminal();
  ForgetTerminalState();
  uint8_t row, column;
  if (AskCursorPosition(&row, &column)) FollowTerminalCursor(row, column);
  SetScreenScrollRegion();
  ShowCursor();
}

// While the terminal's size keeps changing (a window dragged), up to a second: the redraw is for
// the last size only.
void AwaitSettledSize() {
  constexpr int kQuietMilliseconds = 100;
  constexpr int kLongestWaits = 10;
  const timespec quiet = {0, kQuietMilliseconds * 1000000L};
  for (int wait = 0; wait < kLongestWaits; ++wait) {
    nanosleep(&quiet, nullptr);  // a further change ends it early, and is waited out in turn
    if (!TakeResize()) return;
  }
}

void ActOnContinue() {
  const bool continued = TakeContinue();
  const bool resized = TakeResize();
  if (!resized && !continued) return;
  if (resized) AwaitSettledSize();
  terminalBlank = false;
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
  LearnCharacterSet();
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
  if (terminalBlank)
    PlaceTerminalCursor(0, 0);
  else
    ClearTerminal(screen.attribute);
  terminalBlank = true;
  SendTerminalOutput();
  KeepEndPlace();
}

void SetTextColour(uint8_t colour) {
  SetScreenColour(screen, colour);
}

void ShowText(const char* bytes, uint16_t length) {
  ActOnContinue();
  ShowBytes(bytes, length, false);
  ShowCursor();
}

void ShowGlyphs(Text text) {
  ActOnContinue();
  ShowBytes(text.bytes, text.length, true);
  ShowCursor();
}

uint8_t ScreenCursorColumn() {
  return screen.cursorColumn;
}
