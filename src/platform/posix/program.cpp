// Starting another program as DOS does: the file exactly as named, never through a shell, in
// the current directory, while the installer waits.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/native/command_interpreter.h"
#include "platform/native/command_line.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_names.h"
#include "platform/posix/disk_new_files.h"
#include "platform/posix/disk_trust.h"
#include "platform/posix/terminal_handover.h"

namespace {

// argv[0] is the program's host name, the rest the command line's words.
std::vector<std::string> ArgumentsOf(const std::string& program, Text commandLine) {
  std::vector<std::string> arguments = WordsOf(commandLine);
  arguments.insert(arguments.begin(), program);
  return arguments;
}

// In the child: the signal handling the program would have got from its own start. The program
// is started from the descriptor that was checked; a script's interpreter reaches it through
// that descriptor, which therefore stays open across the start.
[[noreturn]] void ExecuteInChild(int program, const std::vector<std::string>& arguments) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(signalNumber, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  fcntl(program, F_SETFD, 0);
  execveat(program, "", argv.data(), environ, AT_EMPTY_PATH);
  _exit(127);
}

// The program's file, held: a regular file the trust rule lets the layer use, never a link.
int HoldProgram(const HostName& name, int* program) {
  int error = HostHoldEntry(name.directory, name.name, program);
  if (error != 0) return error;
  struct stat status;
  error = HostStat(*program, &status);
  if (error == 0 && !S_ISREG(status.st_mode)) error = EACCES;
  if (error == 0) error = TrustOf(name.directory, status);
  if (error != 0) HostClose(*program);
  return error;
}

void StartAndWait(int program, const std::vector<std::string>& arguments) {
  LendTerminal();
  pid_t child = fork();
  if (child == 0) ExecuteInChild(program, arguments);
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ReclaimTerminal();
}

}  // namespace

void RunProgram(Text path, Text commandLine) {
  FinishWritten();
  HostName name;
  if (ResolveDosPath(path, &name) == 0 && name.exists) {
    int program = -1;
    if (HoldProgram(name, &program) != 0) return;
    StartAndWait(program, ArgumentsOf(name.name, commandLine));
    HostClose(program);
  } else if (NamesCommandInterpreter(path)) {
    RunCommandInterpreter(commandLine);
  }
}
