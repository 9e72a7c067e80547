// Starting another program as DOS does: the file exactly as named, never through a shell, in
// the current directory, while the installer waits; this host's side of native/program.cpp.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/native/command_line.h"
#include "platform/native/native_host.h"
#include "platform/native/program_start.h"
#include "platform/posix/console_relay.h"
#include "platform/posix/disk_handles.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_names.h"
#include "platform/posix/disk_replacement.h"
#include "platform/posix/disk_trust.h"
#include "platform/posix/program_trust.h"
#include "platform/posix/stop_signals.h"

namespace {

// The host name of the program held, its argv[0].
std::string heldName;

// argv[0] is the program's host name, the rest the command line's words.
std::vector<std::string> ArgumentsOf(const std::string& program, Text commandLine) {
  std::vector<std::string> arguments = WordsOf(commandLine);
  arguments.insert(arguments.begin(), program);
  return arguments;
}

// In the child: the signal handling the program would have got from its own start. The program
// is started from the descriptor that was checked; a script's interpreter reaches it through
// that descriptor, which therefore stays open across the start (fexecve: execveat on it, or where
// the kernel or an emulator such as qemu-user lacks that call, its /proc/self/fd name). A start
// that fails says so on `failed`.
[[noreturn]] void ExecuteInChild(int program, const std::vector<std::string>& arguments,
                                 int failed) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(signalNumber, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  fcntl(program, F_SETFD, 0);
  fexecve(program, argv.data(), environ);
  char failure = 1;
  write(failed, &failure, 1);
  _exit(127);
}

// A regular file is opened for reading, where the running user may read it, so that an archive
// unpacked is the file that was checked; anything else is held without being opened.
HostError OpenOrHold(const HostName& name, int* program) {
  struct stat seen;
  if (LookedUpStatusOf(name, &seen) == HostError::kNone && S_ISREG(seen.st_mode) &&
      HostOpen(name.directory, name.name, O_RDONLY, program) == HostError::kNone)
    return HostError::kNone;
  return HostHoldEntry(name.directory, name.name, program);
}

// The program's file, held: a regular file the trust rule lets the layer use, never a link;
// `status` is what the hold found.
HostError HoldProgramFile(const HostName& name, int* program, struct stat* status) {
  HostError error = OpenOrHold(name, program);
  if (error != HostError::kNone) return error;
  error = HostStat(*program, status);
  if (error == HostError::kNone && !S_ISREG(status->st_mode)) error = HostError::kRefused;
  if (error == HostError::kNone) error = TrustOf(name.directory, *status);
  if (error != HostError::kNone) HostClose(*program);
  return error;
}

// One line: the program named `path` is not started, and why.
void SayNotRun(Text path, ProgramRefusal refusal) {
  WriteLine(TextOfString(std::string(path.bytes, path.length) + ReasonNotRun(refusal)));
}

// True when the child read nothing from the start's pipe but its end: the start closed it.
bool StartSucceeded(int failed) {
  char failure = 0;
  ssize_t got;
  while ((got = read(failed, &failure, 1)) < 0 && errno == EINTR) {
  }
  return got == 0;
}

// Waits for the started child's end, its terminal relayed meanwhile when it has one of its own;
// the end is seen before the child is collected, so its process id is not another's while noted.
void AwaitEnd(pid_t child, const ProgramTerminal* terminal) {
  if (terminal != nullptr) {
    RelayProgramTerminal(*terminal, child);
  } else {
    siginfo_t end;
    while (waitid(P_PID, child, &end, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
  }
  NoteStartedProgram(0, false);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// False when the program could not be started. It runs on a terminal of its own, whose output the
// screen keeps; where none can be had, on the terminal itself, lent.
bool StartAndWait(int program, const std::vector<std::string>& arguments) {
  int failed[2];
  if (pipe2(failed, O_CLOEXEC) != 0) return false;
  ProgramTerminal terminal;
  const bool ownTerminal = OpenProgramTerminal(&terminal);
  if (!ownTerminal) LendConsole();
  HoldSignals();  // until the child is noted, so that a signal ending the installer reaches it
  pid_t child = fork();
  if (child == 0) {
    if (ownTerminal) AttachProgramTerminal(terminal);
    ExecuteInChild(program, arguments, failed[1]);
  }
  NoteStartedProgram(child, ownTerminal);
  ReleaseHeldSignals();
  close(failed[1]);
  bool started = child > 0 && StartSucceeded(failed[0]);
  close(failed[0]);
  // A start that failed leaves the keys typed meanwhile to the installer.
  const bool relayed = ownTerminal && started;
  if (child > 0) AwaitEnd(child, relayed ? &terminal : nullptr);
  if (ownTerminal && !relayed) CloseProgramTerminal(terminal);
  if (!ownTerminal) ReclaimConsole();
  return started;
}

}  // namespace

HeldProgram HoldProgram(Text path, FileHandle* file) {
  SettleDisk();
  HostName name;
  if (ResolveDosPath(path, &name) != kSuccess || !name.exists) return HeldProgram::kMissing;
  int program = -1;
  struct stat status;
  if (HoldProgramFile(name, &program, &status) != HostError::kNone) return HeldProgram::kRefused;
  // Neither started nor unpacked: what another account may have written.
  const ProgramRefusal refusal = RefusalOf(name.directory, status);
  if (refusal != ProgramRefusal::kNone) {
    HostClose(program);
    SayNotRun(path, refusal);
    return HeldProgram::kRefused;
  }
  if (Attach(program, nullptr, file) != kSuccess) return HeldProgram::kRefused;
  heldName = name.name;
  return HeldProgram::kHeld;
}

bool StartHeldProgram(Text, FileHandle file, Text commandLine) {
  const OpenFileSlot* slot = SlotOf(file);
  return slot != nullptr && StartAndWait(slot->fd, ArgumentsOf(heldName, commandLine));
}

void EndHeldProgram() {
  // The last file the unpacking wrote is in place once it ends.
  SettleDisk();
}
