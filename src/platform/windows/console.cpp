// The console role on the Windows console: a TextScreen model is the truth, and every write is
// shown by writing the rows it changed into the 80x25 buffer. The buffer is cleared at start, so
// model and buffer agree from the first write whatever the window showed.
#include "platform/backend.h"
#include "platform/native/native_host.h"
#include "platform/windows/console_host.h"

namespace {

TextScreen screen;
TextScreen drawn;  // what the buffer holds

bool RowsDiffer(uint8_t row) {
  for (uint8_t column = 0; column < kScreenColumns; ++column) {
    const ScreenCell& now = screen.cells[row][column];
    const ScreenCell& before = drawn.cells[row][column];
    if (now.glyph != before.glyph || now.attribute != before.attribute) return true;
  }
  return false;
}

// The rows that changed since the last draw, as one block, then the cursor.
void Draw() {
  uint8_t first = kScreenRows;
  uint8_t last = 0;
  for (uint8_t row = 0; row < kScreenRows; ++row) {
    if (!RowsDiffer(row)) continue;
    if (first == kScreenRows) first = row;
    last = row;
  }
  if (first < kScreenRows) DrawConsoleRows(screen, first, last);
  PlaceConsoleCursor(screen.cursorRow, screen.cursorColumn);
  drawn = screen;
}

}  // namespace

void ConsoleInit() {
  screen.attribute = FoundConsoleAttribute() & 0x7F;
  ClearTextScreen(screen);
  drawn = screen;
  DrawConsoleRows(screen, 0, kScreenRows - 1);
  PlaceConsoleCursor(0, 0);
}

void ClearScreen() {
  ClearTextScreen(screen);
  Draw();
}

void SetTextColour(uint8_t colour) {
  SetScreenColour(screen, colour);
}

void ShowText(const char* bytes, uint16_t length) {
  const uint32_t bells = screen.bellCount;
  for (uint16_t i = 0; i < length; ++i) PutScreenByte(screen, static_cast<uint8_t>(bytes[i]));
  Draw();
  if (screen.bellCount != bells) RingConsoleBell();
}

void ShowGlyphs(Text text) {
  for (uint16_t i = 0; i < text.length; ++i)
    PutScreenGlyph(screen, static_cast<uint8_t>(text.bytes[i]));
  Draw();
}

void ReleaseConsole() {
  ReleaseConsoleDevice();
}

// The program writes in the current colour, where the cursor stands.
void LendConsole() {
  LendConsoleDevice(screen.attribute);
}

void ReclaimConsole() {
  ReadConsoleCells(screen);
  drawn = screen;
  ReclaimConsoleDevice();
}
