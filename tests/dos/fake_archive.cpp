// A stand-in for the module's self-unpacking archive DUSKZIP.EXE: it appends one line to
// ZIPLOG.TXT in the root of the current drive with the largest memory block DOS can still give, the
// memory blocks of the program that started it and of that program's environment (all in
// paragraphs), the int 23h, 24h and 1Bh vectors it finds and the current drive and directory. So a
// test sees how much memory the starter kept and which handlers were in force while the archive
// ran.
#include "dos/dos_registers.h"
#include "dos/handler_vectors.h"

namespace {

// The size in paragraphs of the memory block at `segment`, from the block header before it.
uint16_t BlockParagraphs(uint16_t segment) {
  return PeekWord(static_cast<uint16_t>(segment - 1), 3);
}

}  // namespace

int main() {
  DosRegisters memory{0x4800, 0xFFFF, 0, 0, 0, 0};
  CallDos(&memory);  // fails by design and reports the largest free block in BX
  const uint16_t starter = PeekWord(OurSegment(), 0x16);  // the starter's PSP

  char line[120];
  char* end = PutNumber(line, memory.bx);
  *end++ = ' ';
  end = PutNumber(end, BlockParagraphs(starter));
  *end++ = ' ';
  end = PutNumber(end, BlockParagraphs(PeekWord(starter, 0x2C)));
  *end++ = ' ';
  end = PutHandlerVectors(end);
  *end++ = ' ';
  end = PutCurrentDirectory(end);
  *end++ = '\r';
  *end++ = '\n';

  static const char kLog[] = "\\ZIPLOG.TXT";
  DosRegisters open{0x3D01, 0, 0, OffsetOf(kLog), 0, 0};
  if (CallDos(&open)) {
    open = DosRegisters{0x3C00, 0, 0, OffsetOf(kLog), 0, 0};
    if (CallDos(&open)) return 1;
  }
  const uint16_t handle = open.ax;
  DosRegisters seek{0x4202, handle, 0, 0, 0, 0};
  CallDos(&seek);
  DosRegisters write{0x4000, handle, static_cast<uint16_t>(end - line), OffsetOf(line), 0, 0};
  CallDos(&write);
  DosRegisters close{0x3E00, handle, 0, 0, 0, 0};
  CallDos(&close);
  return 0;
}
