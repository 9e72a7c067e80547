#include "platform/posix/console_output.h"

#include <cstdio>
#include <cstring>

#include "platform/posix/cp437.h"
#include "platform/posix/terminal.h"

namespace {

constexpr size_t kBufferSize = 16384;
constexpr size_t kLongestPiece = 32;

char buffer[kBufferSize];
size_t buffered = 0;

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

void UseForeground(uint8_t attribute) {
  const uint8_t colour = attribute & 0x0F;
  if (colourKnown && colour == foreground) return;
  AppendFormatted("\x1b[%um", SgrForeground(colour));
  colourKnown = true;
  foreground = colour;
}

}  // namespace

void SetScreenScrollRegion() {
  AppendFormatted("\x1b[1;%ur", kScreenRows);
  cursorKnown = false;
}

void ClearTerminal() {
  Append("\x1b[H\x1b[2J", 7);
  cursorKnown = true;
  cursorRow = 0;
  cursorColumn = 0;
}

void ShowCell(uint8_t row, uint8_t column, ScreenCell cell) {
  PlaceTerminalCursor(row, column);
  UseForeground(cell.attribute);
  char glyph[kLongestGlyphUtf8];
  Append(glyph, static_cast<size_t>(GlyphToUtf8(cell.glyph, glyph)));
  // At the last column the terminal waits to wrap; its cursor is placed afresh next time.
  cursorKnown = column + 1 < kScreenColumns;
  cursorColumn = static_cast<uint8_t>(column + 1);
}

void ScrollTerminalUp(uint32_t rows) {
  AppendFormatted("\x1b[%uS", rows);
}

void RingTerminalBell() {
  Append("\a", 1);
}

void PlaceTerminalCursor(uint8_t row, uint8_t column) {
  if (cursorKnown && cursorRow == row && cursorColumn == column) return;
  AppendFormatted("\x1b[%u;%uH", row + 1u, column + 1u);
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
