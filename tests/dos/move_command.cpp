// MOVE.COM <file> <directory>: the MOVE of the FreeDOS scenarios, whose command interpreter has
// none. DOS's rename moves a file into another directory of its drive; when it cannot, one line
// on standard error and DOS's error number as exit status.
#include "dos/dos_registers.h"

namespace {

// The next blank-separated word of the command tail, zero-terminated in place.
char* NextWord(char*& at) {
  while (*at == ' ') ++at;
  char* word = at;
  while (*at > ' ') ++at;
  if (*at) *at++ = 0;
  return word;
}

void WriteError(const char* text, uint16_t length) {
  DosRegisters r{0x4000, 2, length, OffsetOf(text), 0, 0};
  CallDos(&r);
}

}  // namespace

int main() {
  char* tail;  // the command tail in our PSP at offset 80h: length, text, CR
  asm("movl $0x80, %0" : "=r"(tail));
  tail[1 + static_cast<uint8_t>(tail[0])] = 0;
  char* at = tail + 1;
  char* file = NextWord(at);
  char* directory = NextWord(at);
  char target[160];
  char* end = target;
  while (*directory) *end++ = *directory++;
  *end++ = '\\';
  for (const char* name = file; *name; ++name) *end++ = *name;
  *end = 0;
  DosRegisters rename{0x5600, 0, 0, OffsetOf(file), 0, OffsetOf(target)};
  if (!CallDos(&rename)) return 0;
  static const char kNotMoved[] = "MOVE: not moved\r\n";
  WriteError(kNotMoved, sizeof kNotMoved - 1);
  return static_cast<uint8_t>(rename.ax);
}
