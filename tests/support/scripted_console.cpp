#include "support/scripted_console.h"

#include <unistd.h>

#include <algorithm>
#include <deque>

#include "platform/backend.h"
#include "platform/native/native_host.h"
#include "platform/posix/console_relay.h"

namespace {

constexpr uint8_t kStartAttribute = 0x07;

TextScreen BlankScreen() {
  TextScreen screen{};
  screen.attribute = kStartAttribute;
  ClearTextScreen(screen);
  return screen;
}

TextScreen screen = BlankScreen();
uint32_t clears = 0;
std::deque<ScriptedKey> keysToCome;
int screenReportDescriptor = -1;

// A pipe may take only part of a large report at once, so the rest is sent in further rounds. An
// error ends the attempt silently.
void WriteAll(int descriptor, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(descriptor, bytes, count);
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}

}  // namespace

KeyScript Keys(std::string_view typed) {
  KeyScript script;
  for (char c : typed) script.push_back({KeyPress{static_cast<uint8_t>(c), 0}, false});
  return script;
}

KeyScript ExtendedKey(uint8_t scanCode) {
  return {{KeyPress{0, scanCode}, false}};
}

KeyScript CtrlBreak() {
  return {{KeyPress{kCtrlCKey, 0}, true}};
}

KeyScript operator+(KeyScript first, const KeyScript& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

void QueueKeys(const KeyScript& script) {
  keysToCome.insert(keysToCome.end(), script.begin(), script.end());
}

const TextScreen& ScriptedScreen() {
  return screen;
}

void SetScreenReportDescriptor(int descriptor) {
  screenReportDescriptor = descriptor;
}

std::string RowText(const TextScreen& shown, int row) {
  std::string text;
  for (const ScreenCell& cell : shown.cells[row]) text.push_back(static_cast<char>(cell.glyph));
  // For a row of blanks the search gives npos, and npos + 1 wraps to 0, which leaves an empty
  // string. For "AB" and blanks it gives 1, so two characters stay.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<std::string> ScreenRows(const TextScreen& shown) {
  std::vector<std::string> rows;
  for (int row = 0; row < kScreenRows; ++row) rows.push_back(RowText(shown, row));
  return rows;
}

int Find(const std::vector<std::string>& rows, const std::string& text) {
  auto found = std::find(rows.begin(), rows.end(), text);
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

// The console and keyboard roles of backend.h: the screen stays as found, the start colour is
// the one under the cursor without blink.
void ConsoleInit() {
  // For example, 0x87 under the cursor gives 0x07.
  screen.attribute = screen.cells[screen.cursorRow][screen.cursorColumn].attribute & 0x7F;
}

void ClearScreen() {
  ClearTextScreen(screen);
  ++clears;
}

void SetTextColour(uint8_t colour) {
  SetScreenColour(screen, colour);
}

void ShowText(const char* bytes, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) PutScreenByte(screen, static_cast<uint8_t>(bytes[i]));
}

void ShowGlyphs(Text text) {
  for (uint16_t i = 0; i < text.length; ++i)
    PutScreenGlyph(screen, static_cast<uint8_t>(text.bytes[i]));
}

KeyPress WaitForKeyPress() {
  // Relies on EndProgram not returning, since front() on an empty queue is undefined.
  if (keysToCome.empty()) EndProgram(kKeysRanDryStatus);
  const ScriptedKey next = keysToCome.front();
  keysToCome.pop_front();
  if (next.isBreak) RaiseBreak();
  return next.key;
}

void DiscardTypeAhead() {
  // This drops the whole rest of the script, answers to later questions included. Unless more keys
  // are queued, the next wait ends the program with status 254.
  keysToCome.clear();
}

// The hand-over: at every end and before a started program the screen goes to the test; a
// started program leaves nothing to take back.
void ReleaseConsole() {
  if (screenReportDescriptor < 0) return;
  // Sent as the bytes in memory, so ScreenReport must stay trivially copyable and the reader must
  // use the same layout.
  const ScreenReport report{screen, clears};
  WriteAll(screenReportDescriptor, reinterpret_cast<const char*>(&report), sizeof report);
}

// Sends a report too, so one run can leave several, and the reader takes the last.
void LendConsole() {
  ReleaseConsole();
}

void ReclaimConsole() {}

// The scripted console has no terminal to give a started program one of its own: the program runs
// on the test's descriptors, the console lent.
bool OpenProgramTerminal(ProgramTerminal*) {
  return false;
}
void AttachProgramTerminal(const ProgramTerminal&) {}
void RelayProgramTerminal(const ProgramTerminal&, pid_t) {}
void CloseProgramTerminal(const ProgramTerminal&) {}
