/*
 * Keeps one descriptor on /dev/tty and the modes it had when opened, and the calls here share that
 * pair. OpenTerminal has to come first: it fills both, turns away a terminal unfit for the screen
 * and then stores the size. EnterRawMode and LeaveRawMode both go through SetModes, which moves
 * rawModeOn along with the device. The descriptor is -1 before the open and after Refuse, and
 * LeaveRawMode and WriteToTerminal then do nothing.
 */
#include "platform/posix/console_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kNoTerminalStatus = 1;
constexpr uint16_t kFewestColumns = 80;
constexpr uint16_t kFewestRows = 10;
constexpr uint16_t kUntoldRows = 25;
constexpr uint16_t kUntoldColumns = 80;

int terminal = -1;
termios savedModes;
volatile sig_atomic_t rawModeOn = 0;
uint16_t rows = kUntoldRows;
uint16_t columns = kUntoldColumns;

// Before the screen is touched, so there is nothing to hand back: the line on standard error,
// exit status 1.
[[noreturn]] void Refuse(const char* line) {
  if (terminal >= 0) close(terminal);
  // exit runs the atexit handlers; with -1 here, a LeaveRawMode among them leaves the closed
  // descriptor alone.
  terminal = -1;
  std::fprintf(stderr, "duskinst: %s\n", line);
  std::exit(kNoTerminalStatus);
}

// A size of 0 means the terminal does not tell; it is then taken as big enough.
void CheckSize() {
  winsize size{};
  if (ioctl(terminal, TIOCGWINSZ, &size) != 0) return;
  // 80 by 10 passes and 79 by 24 is refused; 0 by 24 passes, since only the rows are told.
  if ((size.ws_col == 0 || size.ws_col >= kFewestColumns) &&
      (size.ws_row == 0 || size.ws_row >= kFewestRows))
    return;
  char line[96];
  std::snprintf(line, sizeof line,
                "the terminal is %u columns by %u rows; it needs at least %u by %u", size.ws_col,
                size.ws_row, kFewestColumns, kFewestRows);
  Refuse(line);
}

// tcsetattr, again after an interruption. The stop signals stay open, so a background run still
// stops instead of taking the terminal.
bool SetModes(const termios& modes, bool raw) {
  sigset_t all, previous;
  sigfillset(&all);
  sigdelset(&all, SIGTTOU);
  sigdelset(&all, SIGTTIN);
  sigprocmask(SIG_BLOCK, &all, &previous);
  int result;
  while ((result = tcsetattr(terminal, TCSADRAIN, &modes)) != 0 && errno == EINTR) {
  }
  // Set before the old signal mask returns, so a handler that was held back finds the flag
  // matching the modes. After a failure the flag keeps its value.
  if (result == 0) rawModeOn = raw;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result == 0;
}

// A terminal that cannot place its cursor cannot show the screen.
void CheckCursorAddressing() {
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0)
    Refuse("the terminal (TERM=dumb) cannot place its cursor");
}

}  // namespace

void RefuseTerminal(int error) {
  char line[96];
  std::snprintf(line, sizeof line, "no terminal: %s", std::strerror(error));
  Refuse(line);
}

void OpenTerminal() {
  terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) RefuseTerminal(errno);
  if (tcgetattr(terminal, &savedModes) != 0) RefuseTerminal(errno);
  CheckCursorAddressing();
  CheckSize();
  LearnTerminalSize();
}

uint16_t TerminalRows() {
  return rows;
}

uint16_t TerminalColumns() {
  return columns;
}

bool TerminalErasesInItsOwnColour() {
  const char* term = std::getenv("TERM");
  return std::getenv("STY") != nullptr || (term != nullptr && std::strncmp(term, "screen", 6) == 0);
}

void LearnTerminalSize() {
  winsize size{};
  const bool told = ioctl(terminal, TIOCGWINSZ, &size) == 0;
  rows = told && size.ws_row != 0 ? size.ws_row : kUntoldRows;
  columns = told && size.ws_col != 0 ? size.ws_col : kUntoldColumns;
}

bool EnterRawMode() {
  termios raw = savedModes;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CSIZE is a mask of several bits, so it is cleared before CS8 goes in.
  raw.c_cflag = (raw.c_cflag & ~(CSIZE | PARENB)) | CS8;
  // A read waits for one byte and has no timer of its own; the time limit comes from the poll in
  // ReadTerminalByte.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return SetModes(raw, true);
}

bool InRawMode() {
  return rawModeOn != 0;
}

void LeaveRawMode() {
  if (terminal >= 0) SetModes(savedModes, false);
}

void GiveSavedModesTo(int descriptor) {
  tcsetattr(descriptor, TCSANOW, &savedModes);
}

void WriteToTerminal(const char* bytes, size_t count) {
  while (count > 0 && terminal >= 0) {
    const ssize_t written = write(terminal, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    // Any other failure drops the rest without a word; a short write goes on, so 60 taken of 100
    // leaves 40 for the next round.
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}

int ReadTerminalByte(int timeoutMilliseconds) {
  pollfd waiting = {terminal, POLLIN, 0};
  const int ready = poll(&waiting, 1, timeoutMilliseconds);
  if (ready < 0 && errno == EINTR) return kNoByte;
  if (ready == 0) return kNoByte;
  if (ready < 0) return kTerminalGone;
  // Unsigned, so byte 255 comes back as 255 and not as -1, which is kNoByte. A hangup also ends
  // the poll, and the read then gives 0 or an error.
  unsigned char byte;
  const ssize_t got = read(terminal, &byte, 1);
  if (got == 1) return byte;
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return kNoByte;
  return kTerminalGone;
}

void FlushTerminalInput() {
  tcflush(terminal, TCIFLUSH);
}
