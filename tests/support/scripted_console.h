// A console for tests, linked instead of the terminal console: keys come from a script, output
// goes to a TextScreen model (start attribute 0x07) that the test reads. It defines the console
// and keyboard roles of backend.h, hand-over included, and nothing else: the worked example of a
// backend's console.
//
// When a key is wanted and the script has run dry, the program ends with EndProgram(254), so a
// dialogue that asks for more than the test typed never hangs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/text_screen.h"

constexpr uint8_t kKeysRanDryStatus = 254;

// One entry of a key script: a key as the keyboard delivers it, or the Ctrl-Break key.
struct ScriptedKey {
  KeyPress key;
  bool isBreak;
};
using KeyScript = std::vector<ScriptedKey>;

// Plain characters, one key each ("\r" is Enter, "\x1b" Esc, "\b" Backspace).
KeyScript Keys(std::string_view typed);
// An extended key: character 0 and this scan code (59 F1, 81 Page Down, 49 Alt+N, ...).
KeyScript ExtendedKey(uint8_t scanCode);
// The Ctrl-Break key: raises the break flag and reads as character 3.
KeyScript CtrlBreak();
KeyScript operator+(KeyScript first, const KeyScript& second);

// Appends to the keys still to come.
void QueueKeys(const KeyScript& script);
// The screen as the program has drawn it so far.
const TextScreen& ScriptedScreen();

// What ReleaseConsole sends: the screen and how often ClearScreen was called so far.
struct ScreenReport {
  TextScreen screen;
  uint32_t clears;
};
// Where ReleaseConsole sends its ScreenReport (raw bytes); -1 for nowhere.
void SetScreenReportDescriptor(int descriptor);

// The glyphs of one row (0-based), trailing blanks dropped.
std::string RowText(const TextScreen& screen, int row);
// Every row of the screen, trailing blanks dropped.
std::vector<std::string> ScreenRows(const TextScreen& screen);
// The first row that reads `text`, or -1.
int Find(const std::vector<std::string>& rows, const std::string& text);
