/*
 * Stands in for the terminal device in tests, with libvterm as the screen behind it. Written bytes
 * go both to a log and to the emulator, whose cells and cursor the tests then inspect. Keys typed
 * by a test and the emulator's own replies share one queue, read a byte at a time in order of
 * arrival. The state is global, so StartEmulatedTerminal has to run before anything is written or
 * inspected, and running it again starts afresh.
 */
#include "console/emulated_terminal.h"

#include <vterm.h>

#include <deque>

#include "platform/posix/console_terminal.h"
#include "platform/text_screen.h"

namespace {

VTerm* emulator = nullptr;
std::deque<unsigned char> typed;
bool rawMode = false;
std::string output;

// A direct RGB colour gives -1 as well, the same value EmulatedCellAt uses for a default colour.
int PaletteIndex(const VTermColor& colour) {
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

// libvterm calls this from within vterm_input_write, so a reply is already queued when
// WriteToTerminal returns.
void Answer(const char* bytes, size_t length, void*) {
  typed.insert(typed.end(), bytes, bytes + length);
}

// Covers code points up to 0xFFFF in one to three bytes: 0x2591 becomes E2 96 91.
void AppendUtf8(uint32_t code, std::string& text) {
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xE0 | (code >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

void StartEmulatedTerminal() {
  if (emulator != nullptr) vterm_free(emulator);
  emulator = vterm_new(kScreenRows, kScreenColumns);
  vterm_set_utf8(emulator, 1);
  vterm_output_set_callback(emulator, Answer, nullptr);
  vterm_screen_reset(vterm_obtain_screen(emulator), 1);
  typed.clear();
  rawMode = false;
  output.clear();
}

void TypeOnEmulatedTerminal(const std::string& bytes) {
  typed.insert(typed.end(), bytes.begin(), bytes.end());
}

EmulatedCell EmulatedCellAt(int row, int column) {
  VTermScreenCell cell;
  vterm_screen_get_cell(vterm_obtain_screen(emulator), VTermPos{row, column}, &cell);
  return EmulatedCell{cell.chars[0],
                      VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? -1 : PaletteIndex(cell.fg),
                      VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? -1 : PaletteIndex(cell.bg)};
}

void EmulatedCursor(int* row, int* column) {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(emulator), &position);
  *row = position.row;
  *column = position.col;
}

std::string EmulatedRowText(int row) {
  std::string text;
  for (int column = 0; column < kScreenColumns; ++column) {
    const uint32_t character = EmulatedCellAt(row, column).character;
    AppendUtf8(character == 0 ? ' ' : character, text);
  }
  // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool EmulatedTerminalInRawMode() {
  return rawMode;
}

const std::string& EmulatedOutput() {
  return output;
}

// The device of terminal.h over the emulator.
void OpenTerminal() {}
void RefuseTerminal(int) {
  abort();
}
uint16_t TerminalRows() {
  return kScreenRows;
}
uint16_t TerminalColumns() {
  return kScreenColumns;
}
void LearnTerminalSize() {}
bool TerminalErasesInItsOwnColour() {
  return false;
}
bool EnterRawMode() {
  rawMode = true;
  return true;
}
bool InRawMode() {
  return rawMode;
}
void LeaveRawMode() {
  rawMode = false;
}

void GiveSavedModesTo(int) {}

void WriteToTerminal(const char* bytes, size_t count) {
  output.append(bytes, count);
  vterm_input_write(emulator, bytes, count);
}

int ReadTerminalByte(int) {
  if (typed.empty()) return kNoByte;
  // The queue holds unsigned chars, so 0xE2 reads as 226 and not as a negative number.
  const int byte = typed.front();
  typed.pop_front();
  return byte;
}

// Replies from the emulator not yet read are lost along with the typed keys.
void FlushTerminalInput() {
  typed.clear();
}
