#include "platform/posix/terminal_handover.h"

#include <errno.h>
#include <signal.h>

#include "platform/backend.h"
#include "platform/posix/console.h"
#include "platform/posix/terminal.h"

namespace {

// xterm's mode 1036: Meta (Alt) sends ESC in front of the key, as the key decoder expects.
constexpr char kTakeMeta[] = "\x1b[?1036s\x1b[?1036h";
// The Meta mode as found, plain colours and a visible cursor.
constexpr char kLend[] = "\x1b[?1036r\x1b[0m\x1b[?25h";
// The same, and the scroll region reset; that homes the cursor, so it is saved around it.
constexpr char kRelease[] =
    "\x1b[?1036r\x1b"
    "7\x1b[r\x1b"
    "8\x1b[0m\x1b[?25h";

volatile sig_atomic_t continued = 0;

// Reset on entry and not held, so raising the signal again acts as its default at once.
constexpr int kEndFlags = SA_RESETHAND | SA_NODEFER;
constexpr int kStopFlags = kEndFlags | SA_RESTART;

// Signals whose default action ends the program, besides SIGINT, SIGTERM and SIGHUP (which the
// stop services handle) and SIGPIPE (ignored).
constexpr int kEndingSignals[] = {SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                  SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM, SIGSTKFLT, SIGXCPU,
                                  SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

void Handle(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

// A signal the program was started with ignored stays ignored.
void HandleUnlessIgnored(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction found;
  if (sigaction(signalNumber, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) return;
  Handle(signalNumber, handler, flags);
}

// Raised again, the signal ends the program as it would have, and the status tells which.
void OnEndingSignal(int signalNumber) {
  ReleaseConsole();
  raise(signalNumber);
}

// Stops as SIGTSTP would, with the terminal handed back; runs on here once continued, or at once
// where the system discards the stop (an orphaned process group), and takes the terminal again.
void OnStopSignal(int signalNumber) {
  const int savedErrno = errno;
  ReleaseConsole();
  raise(signalNumber);
  Handle(SIGTSTP, OnStopSignal, kStopFlags);
  continued = 1;
  errno = savedErrno;
}

// Also after SIGSTOP, which cannot be caught: the shell may have changed the modes meanwhile.
void OnContinueSignal(int) {
  continued = 1;
}

void HandBackOnEverySignal() {
  for (int signalNumber : kEndingSignals)
    HandleUnlessIgnored(signalNumber, OnEndingSignal, kEndFlags);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
    HandleUnlessIgnored(signalNumber, OnEndingSignal, kEndFlags);
  HandleUnlessIgnored(SIGTSTP, OnStopSignal, kStopFlags);
  // No call is restarted through it but a waiting poll, which then looks at the flag.
  Handle(SIGCONT, OnContinueSignal, SA_RESTART);
}

// False when the terminal refused raw mode (errno tells).
bool Take() {
  if (!EnterRawMode()) return false;
  WriteToTerminal(kTakeMeta, sizeof kTakeMeta - 1);
  return true;
}

void HandBack(const char* sequence, size_t length) {
  if (!InRawMode()) return;
  WriteToTerminal(sequence, length);
  LeaveRawMode();
}

}  // namespace

void TakeTerminal() {
  OpenTerminal();
  HandBackOnEverySignal();
  if (!Take()) RefuseTerminal(errno);
}

// Only write and tcsetattr: both async-signal-safe.
void ReleaseConsole() {
  HandBack(kRelease, sizeof kRelease - 1);
}

void LendConsole() {
  HandBack(kLend, sizeof kLend - 1);
}

void ReclaimConsole() {
  continued = 0;
  Take();
  ResumeTerminalScreen();
}

void ActOnContinue() {
  if (!continued) return;
  continued = 0;
  // Still raw after SIGSTOP, when the shell may have set its own modes: only those again, as the
  // Meta mode saved at the start must stay the one restored at the end.
  if (InRawMode())
    EnterRawMode();
  else
    Take();
  LearnTerminalSize();
  RepaintTerminalScreen();
}
