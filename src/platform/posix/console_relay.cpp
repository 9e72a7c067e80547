#include "platform/posix/console_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backend.h"
#include "platform/posix/console_input.h"
#include "platform/posix/console_program_output.h"
#include "platform/posix/console_screen.h"
#include "platform/posix/console_terminal.h"
#include "platform/text_screen.h"

namespace {

constexpr int kOutputWaitMilliseconds = 20;
constexpr uint8_t kHangUpStatus = 255;
constexpr size_t kOutputChunk = 512;

// True once the child has ended; it is left to be collected.
bool Ended(pid_t child) {
  siginfo_t end{};
  return waitid(P_PID, child, &end, WEXITED | WNOHANG | WNOWAIT) == 0 && end.si_pid == child;
}

// The program's terminal makes this key a stop (its suspend character, with signals on): then the
// installer stops, and the program with it, as a stop typed on the terminal stops both.
bool IsStopKey(int master, uint8_t key) {
  termios modes;
  return tcgetattr(master, &modes) == 0 && (modes.c_lflag & ISIG) != 0 &&
         modes.c_cc[VSUSP] != _POSIX_VDISABLE && modes.c_cc[VSUSP] == key;
}

// The keys typed so far, passed on; a terminal that hung up ends the installer.
void PassKeys(int master) {
  int byte;
  while ((byte = ReadTerminalByte(0)) >= 0) {
    const uint8_t key = static_cast<uint8_t>(byte);
    if (IsStopKey(master, key)) {
      raise(SIGTSTP);
      continue;
    }
    while (write(master, &key, 1) < 0 && errno == EINTR) {
    }
  }
  if (byte == kTerminalGone) EndProgram(kHangUpStatus);
}

// Shows what the program wrote, waiting up to the time given; false when nothing came.
bool ShowOutput(int master, int timeoutMilliseconds) {
  pollfd waiting = {master, POLLIN, 0};
  if (poll(&waiting, 1, timeoutMilliseconds) <= 0) return false;
  uint8_t bytes[kOutputChunk];
  const ssize_t got = read(master, bytes, sizeof bytes);
  if (got <= 0) return false;
  ShowProgramOutput(bytes, static_cast<size_t>(got));
  return true;
}

// The keys passed on that the program did not read, given back to the installer's input, as
// the PC's keyboard buffer keeps them for the next reader.
void GiveBackUnreadKeys(int slave) {
  termios modes;
  if (tcgetattr(slave, &modes) != 0) return;
  modes.c_lflag &= ~ICANON;
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  if (tcsetattr(slave, TCSANOW, &modes) != 0) return;
  uint8_t keys[kOutputChunk];
  ssize_t got;
  while ((got = read(slave, keys, sizeof keys)) > 0) KeepTypedAhead(keys, static_cast<size_t>(got));
}

}  // namespace

void CloseProgramTerminal(const ProgramTerminal& terminal) {
  close(terminal.heldSlave);
  close(terminal.master);
}

bool OpenProgramTerminal(ProgramTerminal* terminal) {
  terminal->master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal->master < 0) return false;
  terminal->heldSlave = -1;
  if (grantpt(terminal->master) != 0 || unlockpt(terminal->master) != 0 ||
      ptsname_r(terminal->master, terminal->slave, sizeof terminal->slave) != 0 ||
      (terminal->heldSlave = open(terminal->slave, O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
    close(terminal->master);
    return false;
  }
  GiveSavedModesTo(terminal->heldSlave);
  const winsize size{kScreenRows, kScreenColumns, 0, 0};
  ioctl(terminal->heldSlave, TIOCSWINSZ, &size);
  StartProgramOutput();
  return true;
}

void AttachProgramTerminal(const ProgramTerminal& terminal) {
  setsid();
  const int slave = open(terminal.slave, O_RDWR);
  if (slave < 0) return;
  ioctl(slave, TIOCSCTTY, 0);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (isatty(fd) && fd != slave) dup2(slave, fd);
  if (slave > STDERR_FILENO) close(slave);
}

void RelayProgramTerminal(const ProgramTerminal& terminal, pid_t child) {
  while (!Ended(child)) {
    ActOnContinue();
    PassKeys(terminal.master);
    ShowOutput(terminal.master, kOutputWaitMilliseconds);
  }
  PassKeys(terminal.master);
  while (ShowOutput(terminal.master, 0)) {
  }
  GiveBackUnreadKeys(terminal.heldSlave);
  CloseProgramTerminal(terminal);
}
