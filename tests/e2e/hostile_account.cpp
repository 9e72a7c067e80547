/*
 * Creates throwaway system accounts and forks processes that run a job under them, talking to the
 * test over two pipes in newline-ended lines. StartHelper gives the child the reading end of the
 * orders and the writing end of the reports, and the parent keeps the opposite ends. The test
 * should wait for a helper's "ready" before acting, since only then is its watch set. An account
 * has to outlive its helpers, because its destructor deletes it.
 */
#include "e2e/hostile_account.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// useradd and userdel take the account files' lock and give up at once when another holds it,
// as parallel tests do: try again for a while.
bool RunAccountTool(const std::string& command) {
  // A hundred tries with 50 ms pauses give up after roughly five seconds plus the commands' own
  // time.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  for (size_t done = 0; done < text.size();) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<size_t>(wrote);
  }
}

// One line from `fd`, waiting at most `patience` in all; "<none>" when none came.
std::string ReadLine(int fd, std::chrono::milliseconds patience) {
  // The deadline is fixed once, so bytes trickling in cannot extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::string line;
  char c;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
      return "<none>";
    // At end of file an unfinished line is still returned; a timeout above drops it.
    if (read(fd, &c, 1) != 1) return line.empty() ? "<none>" : line;
    if (c == '\n') return line;
    line.push_back(c);
  }
}

}  // namespace

HostileAccount::HostileAccount(const std::string& role) {
  if (geteuid() != 0) {
    reason = "needs root: an ordinary account is made for the test";
    return;
  }
  // Unique on this machine while the test runs: the process and the role.
  name = "dusk" + std::to_string(getpid()) + role;
  if (!RunAccountTool("useradd --no-create-home --user-group --shell /usr/sbin/nologin " + name)) {
    reason = "useradd could not make the account " + name;
    name.clear();
    return;
  }
  const passwd* entry = getpwnam(name.c_str());
  if (entry == nullptr) {
    // The name stays set here, so the destructor still removes the account.
    reason = "the account " + name + " was made but cannot be looked up";
    return;
  }
  uid = entry->pw_uid;
  gid = entry->pw_gid;
}

HostileAccount::~HostileAccount() {
  if (!name.empty()) RunAccountTool("userdel " + name);
}

void HostileAccount::Become() const {
  // Groups go first: after setuid the process would lack the privilege to change them.
  if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(125);
}

AccountHelper::~AccountHelper() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    // Reaps the killed child so that no zombie remains.
    waitpid(pid, nullptr, 0);
  }
  for (int fd : {reports, orders})
    if (fd >= 0) close(fd);
}

void StartHelper(AccountHelper& helper, const HostileAccount& account,
                 const std::function<void(int orders, int reports)>& job) {
  int toHelper[2], fromHelper[2];
  if (pipe2(toHelper, O_CLOEXEC) != 0 || pipe2(fromHelper, O_CLOEXEC) != 0) return;
  helper.pid = fork();
  if (helper.pid == 0) {
    // While the child held this end too, it would never see the end of its orders.
    close(toHelper[1]);
    close(fromHelper[0]);
    account.Become();
    job(toHelper[0], fromHelper[1]);
    // _exit skips the parent's destructors and exit handlers in the child.
    _exit(0);
  }
  close(toHelper[0]);
  close(fromHelper[1]);
  helper.orders = toHelper[1];
  helper.reports = fromHelper[0];
}

std::string NextReport(AccountHelper& helper) {
  return ReadLine(helper.reports, std::chrono::seconds(10));
}

void Order(AccountHelper& helper, const std::string& line) {
  WriteLine(helper.orders, line);
}

int HelperStatus(AccountHelper& helper) {
  int status = 0;
  if (helper.pid <= 0 || waitpid(helper.pid, &status, 0) != helper.pid) return -1;
  // Once reaped, the pid may be reused, so the destructor must not signal it.
  helper.pid = -1;
  // Death by signal follows the shell's convention: SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Report(int reports, const std::string& line) {
  WriteLine(reports, line);
}

std::string NextOrder(int orders) {
  const std::string line = ReadLine(orders, std::chrono::seconds(60));
  // A minute without an order also gives "".
  return line == "<none>" ? "" : line;
}

bool AwaitEntryEvent(int reports, const std::string& directory, uint32_t events,
                     const std::string& name) {
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, directory.c_str(), events) < 0) return false;
  // Reported only after the watch exists, so later events cannot be missed.
  Report(reports, "ready");
  alignas(inotify_event) char buffer[4096];
  while (true) {
    const ssize_t got = read(watch, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && name == event->name) {
        close(watch);
        return true;
      }
      // Records vary in length: a 16-byte header with len 16 advances 32 bytes.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}
