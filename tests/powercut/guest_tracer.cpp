// Runs inside the power-cut guest, linked statically: starts the installer under ptrace and
// counts its calls that change the disk under the tree (creates, names, writes, syncs, owner and
// mode changes). Each is reported on the report device as "@@CALL n name"; with a cut point n,
// the installer is held at the entry of its nth such call, before the call runs, and
// "@@CUT n name" is reported, so the host can cut the power there. At the end: "@@END n".
//   guest_tracer CUT REPORT-DEVICE TREE PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

int report = -1;
std::string tree;

void Report(const std::string& line) {
  const std::string text = line + "\n";
  if (write(report, text.data(), text.size()) < 0) _exit(3);
}

// The descriptor's file is under the tree.
bool OnTree(pid_t thread, unsigned long long fd) {
  const std::string link = "/proc/" + std::to_string(thread) + "/fd/" + std::to_string(fd);
  char target[4096];
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  if (length <= 0) return false;
  return std::string(target, static_cast<size_t>(length)).compare(0, tree.size(), tree) == 0;
}

// The name of a call that changes the disk, or null.
const char* DiskCallName(pid_t thread, const user_regs_struct& r) {
  switch (r.orig_rax) {
    case SYS_openat:
      return (r.rdx & (O_CREAT | O_TRUNC)) != 0 ? "openat" : nullptr;
    case SYS_open:
      return (r.rsi & (O_CREAT | O_TRUNC)) != 0 ? "open" : nullptr;
    case SYS_mkdirat:
      return "mkdirat";
    case SYS_mkdir:
      return "mkdir";
    case SYS_unlinkat:
      return "unlinkat";
    case SYS_unlink:
      return "unlink";
    case SYS_renameat:
      return "renameat";
    case SYS_renameat2:
      return "renameat2";
    case SYS_rename:
      return "rename";
    case SYS_linkat:
      return "linkat";
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
      return OnTree(thread, r.rdi) ? "write" : nullptr;
    case SYS_ftruncate:
      return OnTree(thread, r.rdi) ? "ftruncate" : nullptr;
    case SYS_fsync:
    case SYS_fdatasync:
      return OnTree(thread, r.rdi) ? "fsync" : nullptr;
    case SYS_fchmod:
      return OnTree(thread, r.rdi) ? "fchmod" : nullptr;
    case SYS_fchown:
      return OnTree(thread, r.rdi) ? "fchown" : nullptr;
    default:
      return nullptr;
  }
}

[[noreturn]] void StartTraced(char** program) {
  ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  raise(SIGSTOP);
  execv(program[0], program);
  _exit(127);
}

// One syscall entry of `thread`: counted, and held for ever at the cut.
void AtEntry(pid_t thread, long cut, long* calls) {
  user_regs_struct registers;
  if (ptrace(PTRACE_GETREGS, thread, nullptr, &registers) != 0) return;
  const char* name = DiskCallName(thread, registers);
  if (name == nullptr) return;
  ++*calls;
  if (*calls != cut) return Report("@@CALL " + std::to_string(*calls) + " " + name);
  Report("@@CUT " + std::to_string(*calls) + " " + name);
  for (;;) pause();
}

constexpr long kOptions = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK |
                          PTRACE_O_TRACEVFORK | PTRACE_O_EXITKILL;

// Follows every thread and child until the program ends; its exit status.
int Follow(pid_t program, long cut, long* calls) {
  std::map<pid_t, bool> inCall;
  for (;;) {
    int status = 0;
    const pid_t thread = waitpid(-1, &status, __WALL);
    if (thread < 0) return 126;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      inCall.erase(thread);
      if (thread == program) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      continue;
    }
    int signal = 0;
    const int stop = WSTOPSIG(status);
    if (stop == (SIGTRAP | 0x80)) {
      bool& inside = inCall[thread];
      if (!inside) AtEntry(thread, cut, calls);
      inside = !inside;
    } else if (status >> 16 == 0 && stop != SIGSTOP && stop != SIGTRAP) {
      signal = stop;
    }
    ptrace(PTRACE_SETOPTIONS, thread, nullptr, kOptions);
    ptrace(PTRACE_SYSCALL, thread, nullptr, signal);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: guest_tracer CUT REPORT-DEVICE TREE PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const long cut = strtol(argv[1], nullptr, 10);
  report = open(argv[2], O_WRONLY | O_NOCTTY);
  tree = argv[3];
  if (report < 0) return 2;
  const pid_t program = fork();
  if (program == 0) StartTraced(argv + 4);
  int status = 0;
  waitpid(program, &status, 0);
  ptrace(PTRACE_SETOPTIONS, program, nullptr, kOptions);
  ptrace(PTRACE_SYSCALL, program, nullptr, 0);
  long calls = 0;
  const int exitStatus = Follow(program, cut, &calls);
  Report("@@END " + std::to_string(calls) + " " + std::to_string(exitStatus));
  return exitStatus;
}
