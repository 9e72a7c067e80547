// RECORD.COM <program>: a test helper that runs a program with an empty command line, then
// writes what it left behind: C:\RESULT.TXT with its exit status, how it ended, where the
// cursor stood, which drive and directory were current and whether the BIOS Ctrl-Break vector
// was put back, and C:\SCREEN.BIN with the 80x25 text screen (character and attribute per cell).
#include "dos/decimal_text.h"
#include "platform/disk_services.h"
#include "platform/dos/dos_call.h"

namespace {

// A new file with these bytes from segment:offset.
void WriteWholeFile(const char* name, uint16_t segment, uint16_t offset, uint16_t count) {
  DosRegisters r{0x3C00, 0, 0, OffsetOf(name), 0, 0};
  if (CallDos(&r)) return;
  const uint16_t handle = r.ax;
  uint16_t ax = 0x4000;
  asm volatile("pushw %%ds\n\tmovw %%si, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax)
               : "b"(handle), "c"(count), "d"(offset), "S"(segment)
               : "cc", "memory");
  r = DosRegisters{0x3E00, handle, 0, 0, 0, 0};
  CallDos(&r);
}

char* PutText(char* at, const char* text) {
  while (*text) *at++ = *text++;
  return at;
}

// The BIOS Ctrl-Break vector (int 1Bh) as segment and offset.
uint32_t BreakVector() {
  uint16_t segment, offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %%ax\n\tpopw %%es"
               : "=a"(segment), "=b"(offset)
               : "a"(static_cast<uint16_t>(0x351B))
               : "cc");
  return static_cast<uint32_t>(segment) << 16 | offset;
}

uint16_t OurSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

}  // namespace

int main() {
  const char* tail;  // the command tail in our PSP at offset 80h
  asm("movl $0x80, %0" : "=r"(tail));
  uint16_t start = 1, length = static_cast<uint8_t>(tail[0]);
  while (start <= length && tail[start] == ' ') ++start;
  const uint32_t breakVector = BreakVector();
  RunProgram(Text{tail + start, static_cast<uint16_t>(length + 1 - start)}, Text{"", 0});

  DosRegisters ended{0x4D00, 0, 0, 0, 0, 0};
  CallDos(&ended);
  uint16_t ax = 0x0300, bx = 0, cx, dx;
  asm volatile("int $0x10" : "+a"(ax), "+b"(bx), "=c"(cx), "=d"(dx) : : "cc");

  char report[128];
  char* end = PutText(report, "status ");
  end = PutNumber(end, ended.ax & 0xFF);
  end = PutText(end, " ending ");
  end = PutNumber(end, ended.ax >> 8);
  end = PutText(end, " cursor ");
  end = PutNumber(end, dx >> 8);
  *end++ = ',';
  end = PutNumber(end, dx & 0xFF);
  end = PutText(end, " directory ");
  DosRegisters drive{0x1900, 0, 0, 0, 0, 0};
  CallDos(&drive);
  *end++ = static_cast<char>('A' + (drive.ax & 0xFF));
  end = PutText(end, ":\\");
  DosRegisters directory{0x4700, 0, 0, 0, OffsetOf(end), 0};
  CallDos(&directory);
  while (*end) ++end;
  end = PutText(end, BreakVector() == breakVector ? " break-vector kept" : " break-vector changed");
  end = PutText(end, "\r\n");
  WriteWholeFile("C:\\RESULT.TXT", OurSegment(), OffsetOf(report),
                 static_cast<uint16_t>(end - report));
  WriteWholeFile("C:\\SCREEN.BIN", 0xB800, 0, 80 * 25 * 2);
  return 0;
}
