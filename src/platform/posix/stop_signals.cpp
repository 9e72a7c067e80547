#include "platform/posix/stop_signals.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "platform/backend.h"

namespace {

constexpr int kSignalEndStatus = 255;

volatile sig_atomic_t continued = 0;

// The signal mask from before a hold, while one lasts.
bool holding = false;
sigset_t maskBeforeHold;

// Reset on entry and not held, so raising the signal again acts as its default at once.
constexpr int kEndFlags = SA_RESETHAND | SA_NODEFER;
constexpr int kStopFlags = kEndFlags | SA_RESTART;

// Signals whose default action ends the program, besides SIGINT, SIGTERM and SIGHUP (handled
// apart) and SIGPIPE (ignored).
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

void HandleUnlessIgnored(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction found;
  if (sigaction(signalNumber, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) return;
  Handle(signalNumber, handler, flags);
}

void OnInterrupt(int) {
  RaiseBreak();
}

void OnTermination(int) {
  ReleaseConsole();
  _exit(kSignalEndStatus);
}

// Raised again, the signal ends the program as it would have, and the status tells which.
void OnEndingSignal(int signalNumber) {
  ReleaseConsole();
  raise(signalNumber);
}

// Stops as SIGTSTP would, with the terminal handed back; runs on here once continued, or at once
// where the system discards the stop (an orphaned process group), and has the terminal taken
// again.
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

}  // namespace

void HandleSignals() {
  // No SA_RESTART: a waiting key read returns, so the console sees the break at once.
  Handle(SIGINT, OnInterrupt, 0);
  Handle(SIGTERM, OnTermination, 0);
  Handle(SIGHUP, OnTermination, 0);
  signal(SIGPIPE, SIG_IGN);
  for (int signalNumber : kEndingSignals)
    HandleUnlessIgnored(signalNumber, OnEndingSignal, kEndFlags);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
    HandleUnlessIgnored(signalNumber, OnEndingSignal, kEndFlags);
  HandleUnlessIgnored(SIGTSTP, OnStopSignal, kStopFlags);
  // No call is restarted through it but a waiting poll, which then looks at the flag.
  Handle(SIGCONT, OnContinueSignal, SA_RESTART);
}

bool TakeContinue() {
  if (!continued) return false;
  continued = 0;
  return true;
}

void HoldSignals() {
  if (holding) return;
  sigset_t every;
  sigfillset(&every);
  sigprocmask(SIG_BLOCK, &every, &maskBeforeHold);
  holding = true;
}

void ReleaseHeldSignals() {
  if (!holding) return;
  holding = false;
  sigprocmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}
