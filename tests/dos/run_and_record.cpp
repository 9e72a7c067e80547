// RECORD.COM <program>: a test helper that runs a program with an empty command line, then
// writes what it left behind, in the root of the drive RECORD.COM was started from (C: in DOSBox,
// the boot floppy A: under FreeDOS): RESULT.TXT with its exit status, how it ended, where the
// cursor stood, which drive and directory were current, the int 23h, 24h and 1Bh vectors before
// it started and whether it put them back, the video mode it left, whether a key it was typed
// waits still, SCREEN.BIN with the 80x25 text screen (character and attribute per cell), and
// MEMORY.BIN with the 32 KB behind its own memory block, where DOS ran the program and left what
// it wrote there (its painted stack among it).
#include "dos/dos_registers.h"
#include "dos/handler_vectors.h"

extern "C" void ExecProgram(const char* path, const void* tail);
extern "C" void FailDeviceError();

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

// The drive of this program's own path, which DOS puts behind the environment's strings and
// their closing zero, after a word.
char OwnDrive() {
  const uint16_t environment = PeekWord(OurSegment(), 0x2C);
  uint16_t at = 0;
  while (PeekWord(environment, at) != 0) ++at;
  return static_cast<char>(PeekWord(environment, static_cast<uint16_t>(at + 4)));
}

bool SameText(const char* a, const char* b, uint16_t length) {
  while (length--)
    if (*a++ != *b++) return false;
  return true;
}

}  // namespace

int main() {
  char* tail;  // the command tail in our PSP at offset 80h: length, text, CR
  asm("movl $0x80, %0" : "=r"(tail));
  char* program = tail + 1;
  while (*program == ' ') ++program;
  tail[1 + static_cast<uint8_t>(tail[0])] = 0;

  char vectorsBefore[40];
  const uint16_t vectorsLength =
      static_cast<uint16_t>(PutHandlerVectors(vectorsBefore) - vectorsBefore);
  static const char kEmptyTail[] = "\0\r";
  ExecProgram(program, kEmptyTail);

  DosRegisters ended{0x4D00, 0, 0, 0, 0, 0};
  CallDos(&ended);
  char vectorsAfter[40];
  PutHandlerVectors(vectorsAfter);
  // Reading the current directory may need its drive, and the program may have left it without
  // its medium: that call fails rather than asks. DOS puts the vector back when we end.
  const uint16_t failing = OffsetOf(reinterpret_cast<const void*>(FailDeviceError));
  DosRegisters deviceErrors{0x2524, 0, 0, failing, 0, 0};
  CallDos(&deviceErrors);
  uint16_t ax = 0x0300, bx = 0, cx, dx;
  asm volatile("int $0x10" : "+a"(ax), "+b"(bx), "=c"(cx), "=d"(dx) : : "cc");
  uint16_t mode = 0x0F00, page = 0;
  asm volatile("int $0x10" : "+a"(mode), "+b"(page) : : "cc");
  uint16_t peek = 0x1100;
  bool noKey;
  asm volatile("int $0x16" : "+a"(peek), "=@ccz"(noKey) : : "memory");

  char report[192];
  char* end = PutText(report, "status ");
  end = PutNumber(end, ended.ax & 0xFF);
  end = PutText(end, " ending ");
  end = PutNumber(end, ended.ax >> 8);
  end = PutText(end, " cursor ");
  end = PutNumber(end, dx >> 8);
  *end++ = ',';
  end = PutNumber(end, dx & 0xFF);
  end = PutText(end, " directory ");
  end = PutCurrentDirectory(end);
  end = PutText(end, " vectors ");
  for (uint16_t i = 0; i < vectorsLength; ++i) *end++ = vectorsBefore[i];
  end = PutText(end, SameText(vectorsBefore, vectorsAfter, vectorsLength) ? " kept" : " changed");
  end = PutText(end, " mode ");
  end = PutNumber(end, mode & 0xFF);
  end = PutText(end, noKey ? " typed-ahead none" : " typed-ahead waiting");
  end = PutText(end, "\r\n");
  char result[] = "C:\\RESULT.TXT";
  char screen[] = "C:\\SCREEN.BIN";
  result[0] = screen[0] = OwnDrive();
  WriteWholeFile(result, OurSegment(), OffsetOf(report), static_cast<uint16_t>(end - report));
  WriteWholeFile(screen, 0xB800, 0, 80 * 25 * 2);
  char memory[] = "C:\\MEMORY.BIN";
  memory[0] = OwnDrive();
  const uint16_t ours = OurSegment();
  const uint16_t behind =
      static_cast<uint16_t>(ours + PeekWord(static_cast<uint16_t>(ours - 1), 3));
  WriteWholeFile(memory, behind, 0, 0x8000);
  return 0;
}
