// Runs the real installer in a pseudo-terminal (80x25 unless a test asks for another size) whose
// output a real terminal emulator (libvterm) renders, so tests can type keys and read the screen
// as an operator sees it.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <functional>
#include <string>
#include <vector>

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// What a cell shows. Foreground is the palette index libvterm reports (SGR 32 gives 2, 36 gives
// 6, 97 gives 15), or kDefaultColour when no colour was set.
constexpr int kDefaultColour = -1;
struct ScreenCell {
  char32_t character;  // U+0020 for a cell never written
  int foreground;
  int background;  // palette index, or kDefaultColour
};

struct ScreenPosition {
  int row;  // 1 to 25, as the screen tables count
  int column;
};

// One run of the installer on a pseudo-terminal. Its standard output and standard error go to
// pipes of their own, so the run-error report can be read apart from the dialogue.
struct Terminal {
  int rows = kScreenRows;  // the terminal's size, set before the start
  int columns = kScreenColumns;
  std::vector<std::string> arguments;  // the program's command line, none unless a test sets it
  std::string term = "xterm";          // the TERM the program gets; empty for none
  bool utf8 = true;                    // the emulator's character set: UTF-8, else ISO 8859-1
  // A program the installer is started through (a terminal multiplexer), with its arguments; the
  // installer's path follows them. None unless a test sets it.
  std::vector<std::string> wrapper;
  // When set, the emulator's answers (a cursor report) are kept in heldAnswers instead of being
  // sent, so a test can send them late, as a slow link or a multiplexer delivers them.
  bool holdAnswers = false;
  std::string heldAnswers;
  pid_t pid = -1;    // the installer
  pid_t shell = -1;  // its parent, which starts it as a shell starts a job and ends alike
  int master = -1;
  int slave = -1;  // kept open so its settings can be read after the program has ended
  int outputPipe = -1;
  int errorPipe = -1;
  VTerm* emulator = nullptr;
  bool cursorVisible = true;
  termios settingsBefore{};
  std::string screenBytes;  // everything the program wrote to the terminal
  std::string standardOutput;
  std::string standardError;
  bool ended = false;
  int exitStatus = -1;  // the exit status, or minus the signal that killed the program

  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal();  // kills a program still running
};

// Starts build/duskinst in `workingDirectory` on a fresh terminal in known cooked settings.
void StartInstaller(Terminal& terminal, const std::string& workingDirectory);
// The same, with `prepare` run in the child once it is in that directory, just before the start.
void StartInstaller(Terminal& terminal, const std::string& workingDirectory,
                    const std::function<void()>& prepare);

// The terminal changes size, as when its window is resized: the emulator's screen first, then the
// pseudo-terminal's, which tells the program (SIGWINCH).
void ResizeTerminal(Terminal& terminal, int rows, int columns);

// Sends bytes as if typed on the terminal's keyboard.
void Type(Terminal& terminal, const std::string& keys);
// Reads the program's output for that long.
void PumpFor(Terminal& terminal, int milliseconds);
// The same, one byte at a time with `gapMilliseconds` between them, the output read meanwhile: a
// slow link or a typist.
void TypeSlowly(Terminal& terminal, const std::string& keys, int gapMilliseconds);

// Reads the program's output until `condition` holds. False when it did not within a generous
// bound, or the program ended without it holding.
bool WaitUntil(Terminal& terminal, const std::function<bool()>& condition);

// Waits for the program to end and collects all it wrote; false if it does not end in time.
bool WaitForEnd(Terminal& terminal);

// The one place where the screen is read.
ScreenCell CellAt(const Terminal& terminal, int row, int column);
ScreenPosition CursorPosition(const Terminal& terminal);

// A row's characters in UTF-8, trailing blanks dropped.
std::string RowText(const Terminal& terminal, int row);

// The first row (1 to the terminal's rows) holding `text`, or 0.
int RowWith(const Terminal& terminal, const std::string& text);

// How often `text` occurs in the raw output: a count of draws of a fixed screen text.
int TimesWritten(const Terminal& terminal, const std::string& text);

// The slave's termios now, and whether two settings are the same.
termios TerminalSettings(const Terminal& terminal);
bool SameSettings(const termios& a, const termios& b);

// Checks (as GoogleTest expectations) that an ended program handed the terminal back: termios
// as before the start, colours and scroll region reset, cursor shown, xterm's Meta mode restored.
void ExpectTerminalHandedBack(const Terminal& terminal);

// A run with no controlling terminal at all: a new session, standard input from /dev/null.
struct DetachedRun {
  int exitStatus;
  std::string standardOutput;
  std::string standardError;
};
// `prepare`, when set, runs in the child just before the start, its standard descriptors in place.
DetachedRun RunWithoutTerminal(const std::string& workingDirectory,
                               const std::vector<std::string>& arguments = {},
                               const std::function<void()>& prepare = nullptr);
