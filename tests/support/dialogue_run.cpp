/*
 * Forks a child for one scenario and gathers what it leaves behind: screen reports from one pipe,
 * standard output from the other, and its wait status. The parent drains both pipes to their end
 * before it waits for the child. Only then is the last screen taken from the gathered bytes.
 */
#include "support/dialogue_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/backend.h"
#include "support/drive_mapping.h"

namespace {

constexpr int kChildSetupFailedStatus = 253;

[[noreturn]] void RunChild(const std::string& startDirectory, const KeyScript& keys, void (*body)(),
                           int screenPipe, int outputPipe) {
  alarm(kDialogueTimeLimitSeconds);
  if (dup2(outputPipe, STDOUT_FILENO) < 0 || chdir(startDirectory.c_str()) != 0) {
    perror("RunDialogue: child set-up");
    // _exit skips the exit handlers and stdio buffers inherited from the parent.
    _exit(kChildSetupFailedStatus);
  }
  close(outputPipe);
  ResetDrivesForTest();  // the drive table learns the directory just entered
  SetScreenReportDescriptor(screenPipe);
  QueueKeys(keys);
  body();
  EndProgram(0);
}

// Reads both pipes until the child has closed them, so neither can fill up and block it.
void Collect(int screenPipe, int outputPipe, std::string& screenBytes, std::string& output) {
  pollfd pipes[2] = {{screenPipe, POLLIN, 0}, {outputPipe, POLLIN, 0}};
  std::string* into[2] = {&screenBytes, &output};
  int open = 2;
  while (open > 0) {
    if (poll(pipes, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data also sets revents; read then returns 0 and the pipe is closed
      // below.
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t got = read(pipes[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        into[i]->append(chunk, static_cast<size_t>(got));
      } else {
        close(pipes[i].fd);
        // poll passes over negative descriptors, so the other pipe can go on alone.
        pipes[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

DialogueResult RunDialogue(const std::string& startDirectory, const KeyScript& keys,
                           void (*body)()) {
  DialogueResult result{};
  int screenPipe[2];
  int outputPipe[2];
  if (pipe2(screenPipe, O_CLOEXEC) != 0 || pipe2(outputPipe, O_CLOEXEC) != 0) {
    perror("RunDialogue: pipe");
    result.exitStatus = -1;
    return result;
  }
  // Text still buffered here would be copied by fork and could come out again in the child's
  // captured output.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    perror("RunDialogue: fork");
    for (int descriptor : {screenPipe[0], screenPipe[1], outputPipe[0], outputPipe[1]})
      close(descriptor);
    result.exitStatus = -1;
    return result;
  }
  if (child == 0) {
    close(screenPipe[0]);
    close(outputPipe[0]);
    RunChild(startDirectory, keys, body, screenPipe[1], outputPipe[1]);
  }
  // While the parent held a write end, read would never report the end and Collect would not
  // return.
  close(screenPipe[1]);
  close(outputPipe[1]);
  std::string screenBytes;
  Collect(screenPipe[0], outputPipe[0], screenBytes, result.standardOutput);
  int status = 0;
  waitpid(child, &status, 0);
  // EndProgram(7) gives 7 and signal 0; a SIGALRM death gives -1 and SIGALRM.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.endingSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  TakeLastScreen(screenBytes, result);
  return result;
}
