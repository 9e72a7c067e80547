// The console on the PC's own text screen, through the video BIOS (int 10h). The bytes are
// shown and the screen cleared by console_output.S (ShowText, ClearScreen); this sets the screen
// up and colours.
#include "platform/backend.h"
#include "platform/dos/start_up.h"

// What the BIOS reports of the text screen, and the attribute in force; console_output.S reads
// it field by field as VideoScreen.
struct ScreenState {
  uint8_t page;
  uint8_t columns;
  uint8_t rows;
  uint8_t attribute;
};

extern "C" {
ScreenState VideoScreen;
}

namespace {

// The registers of one video BIOS call, in and out.
struct VideoRegisters {
  uint16_t ax, bx, cx, dx;
};

// Some BIOSes lose BP (and SI, DI) in int 10h, so those are kept or declared lost.
START_UP_CODE VideoRegisters CallVideo(VideoRegisters r) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
               :
               : "cc", "memory", "esi", "edi");
  return r;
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
  VideoScreen.columns = static_cast<uint8_t>(state.ax >> 8);
  VideoScreen.page = static_cast<uint8_t>(state.bx >> 8);
  VideoScreen.rows = ScreenRows();
  const uint16_t onPage = static_cast<uint16_t>(VideoScreen.page << 8);
  VideoScreen.attribute = static_cast<uint8_t>(CallVideo({0x0800, onPage, 0, 0}).ax >> 8) & 0x7F;
}

void SetTextColour(uint8_t colour) {
  VideoScreen.attribute = static_cast<uint8_t>((VideoScreen.attribute & 0x70) | colour);
}
