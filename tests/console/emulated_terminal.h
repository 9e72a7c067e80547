// A terminal device for the terminal console tests: output drives a libvterm screen, input comes
// from bytes the test types, and libvterm answers the cursor position queries itself. With no
// bytes left a read finds none (it never blocks).
#pragma once

#include <cstdint>
#include <string>

struct EmulatedCell {
  uint32_t character;  // Unicode code point, 0 for a never-written cell
  int foreground;      // palette index 0-15, -1 for the terminal's default
  int background;      // the same
};

// A fresh 80x25 terminal with nothing typed.
void StartEmulatedTerminal();
void TypeOnEmulatedTerminal(const std::string& bytes);
EmulatedCell EmulatedCellAt(int row, int column);
void EmulatedCursor(int* row, int* column);
// The characters of one row, as UTF-8, trailing blanks dropped.
std::string EmulatedRowText(int row);
bool EmulatedTerminalInRawMode();
// Every byte written to the terminal since the start.
const std::string& EmulatedOutput();
