// Starting another program as DOS does: the file exactly as named, never through a shell, in
// the current directory, while the installer waits.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/native/command_interpreter.h"
#include "platform/native/command_line.h"
#include "platform/posix/disk_names.h"
#include "platform/posix/terminal_handover.h"

namespace {

// argv[0] is the program's host name, the rest the command line's words.
std::vector<std::string> ArgumentsOf(const std::string& program, Text commandLine) {
  std::vector<std::string> arguments = WordsOf(commandLine);
  arguments.insert(arguments.begin(), program);
  return arguments;
}

// In the child: the signal handling the program would have got from its own start. The program
// is found in its held directory; a script's interpreter reaches it through that descriptor,
// which therefore stays open across the start.
[[noreturn]] void ExecuteInChild(int directory, const std::vector<std::string>& arguments) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(signalNumber, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  fcntl(directory, F_SETFD, 0);
  execveat(directory, argv[0], argv.data(), environ, 0);
  _exit(127);
}

void StartAndWait(int directory, const std::vector<std::string>& arguments) {
  LendTerminal();
  pid_t child = fork();
  if (child == 0) ExecuteInChild(directory, arguments);
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ReclaimTerminal();
}

}  // namespace

void RunProgram(Text path, Text commandLine) {
  HostName name;
  if (ResolveDosPath(path, &name) == 0 && name.exists)
    StartAndWait(name.directory, ArgumentsOf(name.name, commandLine));
  else if (NamesCommandInterpreter(path))
    RunCommandInterpreter(commandLine);
}
