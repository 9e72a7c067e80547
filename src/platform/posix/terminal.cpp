/*
 * Keeps one descriptor for the controlling terminal and the modes it was found with, and switches
 * between those and raw mode. TakeTerminal comes first, as it fills both; raw mode can then be
 * left and entered again, each time built from the saved modes.
 */
#include "platform/posix/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/backend.h"

namespace {

constexpr uint8_t kNoTerminalStatus = 1;

int terminal = -1;
termios savedModes;
volatile sig_atomic_t rawModeOn = 0;

[[noreturn]] void NoTerminal(const char* reason) {
  std::fprintf(stderr, "duskinst: no terminal: %s\n", reason);
  EndProgram(kNoTerminalStatus);
}

}  // namespace

void TakeTerminal() {
  terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) NoTerminal(std::strerror(errno));
  if (tcgetattr(terminal, &savedModes) != 0) {
    // close may change errno, so the reason is kept first. With -1 in place, later writes return
    // at once instead of using a closed descriptor.
    const int error = errno;
    close(terminal);
    terminal = -1;
    NoTerminal(std::strerror(error));
  }
  EnterRawMode();
}

void EnterRawMode() {
  termios raw = savedModes;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  // Without ISIG, Ctrl-C arrives as byte 3 and raises no SIGINT.
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(terminal, TCSADRAIN, &raw);
  rawModeOn = 1;
}

bool InRawMode() {
  return rawModeOn != 0;
}

void LeaveRawMode() {
  if (!rawModeOn) return;
  rawModeOn = 0;
  tcsetattr(terminal, TCSADRAIN, &savedModes);
}

void WriteToTerminal(const char* bytes, size_t count) {
  while (count > 0 && terminal >= 0) {
    const ssize_t written = write(terminal, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}

int ReadTerminalByte(int timeoutMilliseconds) {
  pollfd waiting = {terminal, POLLIN, 0};
  const int ready = poll(&waiting, 1, timeoutMilliseconds);
  // A signal ends the wait early, so the caller can act on it before asking again.
  if (ready < 0 && errno == EINTR) return kNoByte;
  if (ready == 0) return kNoByte;
  if (ready < 0) return kTerminalGone;
  unsigned char byte;
  const ssize_t got = read(terminal, &byte, 1);
  if (got == 1) return byte;
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return kNoByte;
  // A hang-up wakes poll too; read then gives 0 or an error and ends here.
  return kTerminalGone;
}

void FlushTerminalInput() {
  tcflush(terminal, TCIFLUSH);
}
