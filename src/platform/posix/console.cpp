// The console on the controlling terminal: a TextScreen model is the truth, and every write is
// shown by drawing the cells it changed. The terminal cannot tell the colour under the cursor, so
// the run starts with attribute 0x07.
#include "platform/posix/console.h"

#include "platform/backend.h"
#include "platform/posix/console_output.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/terminal.h"

namespace {

constexpr uint8_t kStartAttribute = 0x07;

TextScreen screen;

void ShowByte(uint8_t byte) {
  const uint8_t row = screen.cursorRow;
  const uint8_t column = screen.cursorColumn;
  const uint32_t scrolls = screen.scrollCount;
  const uint32_t bells = screen.bellCount;
  const ScreenCell written{byte, screen.attribute};  // a wrap may scroll it away from its row
  PutScreenByte(screen, byte);
  if (!ActsAsControl(byte)) ShowCell(row, column, written);
  if (screen.scrollCount != scrolls) ScrollTerminalUp(screen.scrollCount - scrolls);
  if (screen.bellCount != bells) RingTerminalBell();
}

// Puts the model's cursor where the terminal's is, kept within the 25 rows and 80 columns.
void FollowTerminalCursor() {
  uint8_t row, column;
  if (!AskCursorPosition(&row, &column)) return;
  screen.cursorRow = row < kScreenRows ? row : kScreenRows - 1;
  screen.cursorColumn = column < kScreenColumns ? column : kScreenColumns - 1;
}

}  // namespace

void ResumeTerminalScreen() {
  ForgetTerminalState();
  FollowTerminalCursor();
  SetScreenScrollRegion();
  PlaceTerminalCursor(screen.cursorRow, screen.cursorColumn);
  SendTerminalOutput();
}

void ConsoleInit() {
  TakeTerminal();
  screen.attribute = kStartAttribute;
  ClearTextScreen(screen);
  ResumeTerminalScreen();
}

void ClearScreen() {
  ClearTextScreen(screen);
  ClearTerminal();
  SendTerminalOutput();
}

void SetTextColour(uint8_t colour) {
  SetScreenColour(screen, colour);
}

void ShowText(const char* bytes, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) ShowByte(static_cast<uint8_t>(bytes[i]));
  PlaceTerminalCursor(screen.cursorRow, screen.cursorColumn);
  SendTerminalOutput();
}
