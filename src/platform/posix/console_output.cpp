#include "platform/posix/console_output.h"

#include <cstdio>
#include <cstring>

#include "platform/native/code_page_437.h"
#include "platform/posix/console_charset.h"
#include "platform/posix/console_terminal.h"

namespace {

constexpr size_t kBufferSize = 16384;
constexpr size_t kLongestPiece = 32;

char buffer[kBufferSize];
size_t buffered = 0;

// The terminal's rows and columns that show the screen, and the screen row shown at the top.
uint8_t viewRows = kScreenRows;
uint8_t viewColumns = kScreenColumns;
uint8_t viewTop = 0;
// The terminal's own size, and whether its erasing can be trusted to use the colour set.
uint16_t terminalRows = kScreenRows;
uint16_t terminalColumns = kScreenColumns;
bool paintBlanks = false;

// Where the terminal's cursor stands and which foreground it uses, when known.
bool cursorKnown = false;
uint8_t cursorRow = 0;
uint8_t cursorColumn = 0;
bool colourKnown = false;
uint8_t foreground = 0;

void Append(const char* bytes, size_t count) {
  if (buffered + count > kBufferSize) SendTerminalOutput();
  std::memcpy(buffer + buffered, bytes, count);
  buffered += count;
}

void AppendFormatted(const char* format, unsigned first, unsigned second = 0) {
  char piece[kLongestPiece];
  const int length = std::snprintf(piece, sizeof piece, format, first, second);
  Append(piece, static_cast<size_t>(length));
}

// PC colour order (blue, green, cyan, red, ...) to ANSI order; bright colours are 90-97.
unsigned SgrForeground(uint8_t colour) {
  constexpr unsigned kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ((colour & 8) ? 90 : 30) + kAnsiOfPc[colour & 7];
}

// The foreground of `attribute` over the PC's black. The whole attribute is set after a bright
// colour: the Linux console shows 90-97 as bold, which only a reset ends; after a normal one the
// foreground alone.
void UseColour(uint8_t attribute) {
  const uint8_t colour = attribute & 0x0F;
  if (colourKnown && colour == foreground) return;
  if (colourKnown && (foreground & 8) == 0)
    AppendFormatted("\x1b[%um", SgrForeground(colour));
  else
    AppendFormatted("\x1b[0;%u;40m", SgrForeground(colour));
  colourKnown = true;
  foreground = colour;
}

// The terminal's own background again, for erasing beyond the 80x25 cells.
void UseTerminalBackground() {
  Append("\x1b[49m", 5);
  colourKnown = false;
}

// Screen row `row` blank across the 80 columns, black under the foreground of `attribute`: erased,
// or painted with blanks where erasing cannot be trusted.
void BlankRowInBlack(uint8_t row, uint8_t attribute) {
  PlaceTerminalCursor(row, 0);
  UseColour(attribute);
  if (!paintBlanks) {
    AppendFormatted("\x1b[%uX", kScreenColumns);
    return;
  }
  for (uint8_t column = 0; column < viewColumns; ++column) Append(" ", 1);
  cursorKnown = false;  // at the last column the terminal waits to wrap
}

// On a terminal 80 columns wide whose erasing can be trusted: the whole terminal erased in black
// at once, the rows below the screen's in the terminal's own background again.
void ClearWholeRowsInBlack(uint8_t attribute) {
  UseColour(attribute);
  PlaceTerminalCursor(0, 0);
  Append("\x1b[2J", 4);
  if (terminalRows <= viewRows) return;
  PlaceTerminalCursor(viewRows, 0);
  UseTerminalBackground();
  Append("\x1b[J", 3);
}

}  // namespace

void SetTerminalSize(uint16_t rows, uint16_t columns) {
  terminalRows = rows;
  terminalColumns = columns;
  paintBlanks = TerminalErasesInItsOwnColour();
  viewRows = rows < kScreenRows ? static_cast<uint8_t>(rows) : kScreenRows;
  viewColumns = columns < kScreenColumns ? static_cast<uint8_t>(columns) : kScreenColumns;
  viewTop = 0;
}

void SetScreenScrollRegion() {
  if (terminalRows > viewRows)
    AppendFormatted("\x1b[1;%ur", viewRows);
  else
    Append("\x1b[r", 3);  // the whole terminal
  // Setting the region homes the cursor.
  cursorKnown = true;
  cursorRow = viewTop;
  cursorColumn = 0;
}

void ClearTerminal(uint8_t attribute) {
  if (viewTop != 0) cursorKnown = false;
  viewTop = 0;
  if (!paintBlanks && terminalColumns == kScreenColumns) {
    ClearWholeRowsInBlack(attribute);
    return;
  }
  UseTerminalBackground();
  PlaceTerminalCursor(0, 0);
  Append("\x1b[2J", 4);
  for (uint8_t row = 0; row < viewRows; ++row) BlankRowInBlack(row, attribute);
}

uint8_t ShowRowInView(uint8_t row, uint8_t attribute) {
  const uint8_t firstHidden = static_cast<uint8_t>(viewTop + viewRows);
  if (row < firstHidden) return kScreenRows;
  ScrollTerminalUp(row - firstHidden + 1u, attribute);
  viewTop = static_cast<uint8_t>(row - viewRows + 1);
  cursorKnown = false;
  return firstHidden;
}

uint8_t ViewTop() {
  return viewTop;
}

bool RowInView(uint8_t row) {
  return row >= viewTop && row < viewTop + viewRows;
}

void ShowCell(uint8_t row, uint8_t column, ScreenCell cell) {
  if (!RowInView(row) || column >= viewColumns) return;
  PlaceTerminalCursor(row, column);
  UseColour(cell.attribute);
  char glyph[kLongestGlyphUtf8];
  if (EightBitCharacterSet()) {
    glyph[0] = static_cast<char>(LocaleByteOfGlyph(cell.glyph));
    Append(glyph, 1);
  } else {
    Append(glyph, static_cast<size_t>(GlyphToUtf8(cell.glyph, glyph)));
  }
  // At its last column the terminal waits to wrap; its cursor is placed afresh next time.
  cursorKnown = column + 1 < viewColumns;
  cursorColumn = static_cast<uint8_t>(column + 1);
}

void ScrollTerminalUp(uint32_t rows, uint8_t attribute) {
  UseTerminalBackground();
  AppendFormatted("\x1b[%uS", rows);
  const uint32_t blank = rows < viewRows ? rows : viewRows;
  for (uint32_t i = 0; i < blank; ++i)
    BlankRowInBlack(static_cast<uint8_t>(viewTop + viewRows - blank + i), attribute);
}

void RingTerminalBell() {
  Append("\a", 1);
}

bool TerminalCursorAt(uint8_t row, uint8_t column) {
  return cursorKnown && cursorRow == row && cursorColumn == column;
}

// In as few bytes as it takes: CR and a line feed or two to the start of a row just below, inside
// the shown rows (where no line feed scrolls), forward along the row, or to the place, the row
// alone for its first column.
void PlaceTerminalCursor(uint8_t row, uint8_t column) {
  constexpr unsigned kFewestLineFeeds = 2;
  if (TerminalCursorAt(row, column)) return;
  if (cursorKnown && column == 0 && row > cursorRow &&
      row - cursorRow <= static_cast<int>(kFewestLineFeeds) && RowInView(row) &&
      RowInView(cursorRow)) {
    Append("\r", 1);
    for (unsigned down = cursorRow; down < row; ++down) Append("\n", 1);
  } else if (cursorKnown && row == cursorRow && column > cursorColumn) {
    AppendFormatted("\x1b[%uC", column - cursorColumn);
  } else if (column == 0 && row == viewTop) {
    Append("\x1b[H", 3);
  } else if (column == 0) {
    AppendFormatted("\x1b[%uH", row - viewTop + 1u);
  } else {
    AppendFormatted("\x1b[%u;%uH", row - viewTop + 1u, column + 1u);
  }
  cursorKnown = true;
  cursorRow = row;
  cursorColumn = column;
}

void ForgetTerminalState() {
  cursorKnown = false;
  colourKnown = false;
}

void SendTerminalOutput() {
  WriteToTerminal(buffer, buffered);
  buffered = 0;
}
