#include "platform/posix/stop_signals.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/backend.h"

namespace {

constexpr int kSignalEndStatus = 255;
// How long a started program is waited for once the signal was passed on: up to a second.
constexpr int kPassedOnWaits = 100;
constexpr long kPassedOnWaitNanoseconds = 10 * 1000 * 1000;

volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
// The started program that runs meanwhile, 0 for none.
volatile sig_atomic_t startedProgram = 0;
// The started program runs on a terminal of its own (in a session of its own), not the lent one.
volatile sig_atomic_t programHasOwnTerminal = 0;

// The signal mask from before a hold, while one lasts.
bool holding = false;
sigset_t maskBeforeHold;

// Not held, so raising the signal again (its default put back) acts at once.
constexpr int kEndFlags = SA_SIGINFO | SA_NODEFER;
constexpr int kStopFlags = SA_RESETHAND | SA_NODEFER | SA_RESTART;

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

bool Ignored(int signalNumber) {
  struct sigaction found;
  return sigaction(signalNumber, nullptr, &found) != 0 || found.sa_handler == SIG_IGN;
}

// The started program gets the signal too and is waited for briefly, so that it ends with the
// installer instead of printing after it. Only kill, waitpid and nanosleep: async-signal-safe.
void PassOnToStartedProgram(int signalNumber) {
  const pid_t program = startedProgram;
  if (program <= 0) return;
  kill(program, signalNumber);
  const timespec pause = {0, kPassedOnWaitNanoseconds};
  for (int wait = 0; wait < kPassedOnWaits && waitpid(program, nullptr, WNOHANG) == 0; ++wait)
    nanosleep(&pause, nullptr);
}

// While a program runs, SIGINT is ignored as under system(): the terminal's interrupt key is
// the program's.
void OnInterrupt(int) {
  if (startedProgram == 0) RaiseBreak();
}

void OnTermination(int signalNumber) {
  PassOnToStartedProgram(signalNumber);
  ReleaseConsole();
  _exit(kSignalEndStatus);
}

// Raised again, the signal ends the program as it would have, and the status tells which. The
// terminal's quit key while a program runs is the program's, as under system(); a SIGQUIT sent
// from outside ends the installer as any other.
void OnEndingSignal(int signalNumber, siginfo_t* info, void*) {
  if (signalNumber == SIGQUIT && startedProgram != 0 && info->si_code == SI_KERNEL) return;
  signal(signalNumber, SIG_DFL);
  PassOnToStartedProgram(signalNumber);
  ReleaseConsole();
  raise(signalNumber);
}

void HandleEnding(int signalNumber) {
  if (Ignored(signalNumber)) return;  // started with it ignored: it stays so
  struct sigaction action = {};
  action.sa_sigaction = OnEndingSignal;
  action.sa_flags = kEndFlags;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

// Stops as SIGTSTP would, with the terminal handed back, and a started program with it, also when
// the signal was the installer's alone: one on a terminal of its own by SIGSTOP (its session's
// stops from the terminal are discarded), the terminal handed back too; one on the lent terminal
// by the same signal, the terminal still lent to it. Runs on here once continued, or at once where
// the system discards the stop (an orphaned process group), and has the terminal taken again.
void OnStopSignal(int signalNumber) {
  const int savedErrno = errno;
  const pid_t program = startedProgram;
  if (program == 0 || programHasOwnTerminal) ReleaseConsole();
  if (program > 0) kill(program, programHasOwnTerminal ? SIGSTOP : signalNumber);
  raise(signalNumber);
  Handle(SIGTSTP, OnStopSignal, kStopFlags);
  continued = 1;
  errno = savedErrno;
}

// Also after SIGSTOP, which cannot be caught: the shell may have changed the modes meanwhile. A
// started program is continued with the installer, however the two were stopped.
void OnContinueSignal(int) {
  const int savedErrno = errno;
  const pid_t program = startedProgram;
  if (program > 0) kill(program, SIGCONT);
  continued = 1;
  errno = savedErrno;
}

void OnResize(int) {
  resized = 1;
}

}  // namespace

void HandleSignals() {
  // No SA_RESTART: a waiting key read returns, so the console sees the break at once.
  Handle(SIGINT, OnInterrupt, 0);
  Handle(SIGTERM, OnTermination, 0);
  Handle(SIGHUP, OnTermination, 0);
  signal(SIGPIPE, SIG_IGN);
  for (int signalNumber : kEndingSignals) HandleEnding(signalNumber);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
    HandleEnding(signalNumber);
  if (!Ignored(SIGTSTP)) Handle(SIGTSTP, OnStopSignal, kStopFlags);
  // No call is restarted through these but a waiting poll, which then looks at the flags.
  Handle(SIGCONT, OnContinueSignal, SA_RESTART);
  Handle(SIGWINCH, OnResize, SA_RESTART);
}

bool TakeContinue() {
  if (!continued) return false;
  continued = 0;
  return true;
}

bool TakeResize() {
  if (!resized) return false;
  resized = 0;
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

void NoteStartedProgram(pid_t program, bool ownTerminal) {
  programHasOwnTerminal = ownTerminal;
  startedProgram = program > 0 ? program : 0;
}
