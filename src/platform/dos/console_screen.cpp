// The console's output side on the PC's own text screen, through the video BIOS (int 10h):
// every glyph is written with the current attribute, and scrolling blanks in it too, which the
// BIOS teletype output would not do.
#include "platform/console.h"
#include "platform/console_break.h"
#include "platform/dos/start_up.h"

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

// What the BIOS reports of the text screen, and the attribute in force.
struct Screen {
  uint8_t page;
  uint8_t columns;
  uint8_t rows;
  uint8_t attribute;
};

Screen screen;

struct Cursor {
  uint8_t row, column;
};

// The registers of one video BIOS call, in and out.
struct VideoRegisters {
  uint16_t ax, bx, cx, dx;
};

// Some BIOSes lose BP (and SI, DI) in int 10h, so those are kept or declared lost.
VideoRegisters CallVideo(VideoRegisters r) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
               :
               : "cc", "memory", "esi", "edi");
  return r;
}

uint16_t OnPage(uint8_t low = 0) {
  return static_cast<uint16_t>(screen.page << 8 | low);
}

// The BIOS keeps the cursor; other programs may have moved it since our last write.
Cursor ReadCursor() {
  const uint16_t dx = CallVideo({0x0300, OnPage(), 0, 0}).dx;
  return Cursor{static_cast<uint8_t>(dx >> 8), static_cast<uint8_t>(dx)};
}

void PlaceCursor(Cursor at) {
  CallVideo({0x0200, OnPage(), 0, static_cast<uint16_t>(at.row << 8 | at.column)});
}

// Scrolls the whole screen up by `lines` rows (0: blanks it), new rows in the current colour.
void ScrollUp(uint8_t lines) {
  CallVideo({static_cast<uint16_t>(0x0600 | lines), static_cast<uint16_t>(screen.attribute << 8), 0,
             static_cast<uint16_t>((screen.rows - 1) << 8 | (screen.columns - 1))});
}

void DrawGlyph(uint8_t glyph) {
  CallVideo({static_cast<uint16_t>(0x0900 | glyph), OnPage(screen.attribute), 1, 0});
}

void NextRow(Cursor& cursor) {
  if (cursor.row + 1 < screen.rows) {
    ++cursor.row;
    return;
  }
  ScrollUp(1);
}

void PutByte(Cursor& cursor, uint8_t byte) {
  switch (byte) {
    case kBell:
      CallVideo({0x0E00 | kBell, OnPage(), 0, 0});
      return;
    case kBackspace:
      if (cursor.column > 0) --cursor.column;
      return;
    case kCarriageReturn:
      cursor.column = 0;
      return;
    case kLineFeed:
      NextRow(cursor);
      return;
  }
  PlaceCursor(cursor);
  DrawGlyph(byte);
  if (++cursor.column < screen.columns) return;
  cursor.column = 0;
  NextRow(cursor);
}

// Rows of the text screen: the EGA/VGA BIOS keeps the last row's number at 0040:0084.
START_UP_CODE uint8_t ScreenRows() {
  uint8_t lastRow;
  asm("pushw %%es\n\tmovw $0x40, %%ax\n\tmovw %%ax, %%es\n\tmovb %%es:0x84, %0\n\tpopw %%es"
      : "=q"(lastRow)
      :
      : "ax");
  return lastRow >= 24 ? static_cast<uint8_t>(lastRow + 1) : 25;
}

START_UP_CODE bool IsTextMode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

}  // namespace

START_UP_CODE void ConsoleInit() {
  VideoRegisters state = CallVideo({0x0F00, 0, 0, 0});
  if (!IsTextMode(static_cast<uint8_t>(state.ax))) {
    CallVideo({0x0003, 0, 0, 0});
    state = CallVideo({0x0F00, 0, 0, 0});
  }
  screen.columns = static_cast<uint8_t>(state.ax >> 8);
  screen.page = static_cast<uint8_t>(state.bx >> 8);
  screen.rows = ScreenRows();
  screen.attribute = static_cast<uint8_t>(CallVideo({0x0800, OnPage(), 0, 0}).ax >> 8) & 0x7F;
}

void ClearScreen() {
  ScrollUp(0);
  PlaceCursor(Cursor{0, 0});
}

void SetTextColour(uint8_t colour) {
  screen.attribute = static_cast<uint8_t>((screen.attribute & 0x70) | colour);
}

void WriteText(Text text) {
  Cursor cursor = ReadCursor();
  for (uint16_t i = 0; i < text.length; ++i) PutByte(cursor, static_cast<uint8_t>(text.bytes[i]));
  PlaceCursor(cursor);
  ActOnBreak();
}

void WriteLine(Text text) {
  WriteText(text);
  WriteText(TextOf("\r\n"));
}
