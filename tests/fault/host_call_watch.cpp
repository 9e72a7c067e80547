// The host call watch. The program's calls of the C library's file functions are linked to the
// __wrap_ names here (CMakeLists.txt gives them to --wrap); each logs what it does to a watched
// name and hands on to the library's own function, the linker's __real_ name.
#include "fault/host_call_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <functional>
#include <sstream>
#include <vector>

#include "support/temp_tree.h"

extern "C" {
int __real_open(const char* path, int flags, ...);
int __real_openat(int at, const char* path, int flags, ...);
ssize_t __real_write(int fd, const void* bytes, size_t count);
ssize_t __real_writev(int fd, const struct iovec* parts, int count);
int __real_fsync(int fd);
int __real_fdatasync(int fd);
int __real_close(int fd);
int __real_unlink(const char* path);
int __real_unlinkat(int at, const char* path, int flags);
int __real_rename(const char* from, const char* to);
int __real_renameat(int fromAt, const char* from, int toAt, const char* to);
int __real_renameat2(int fromAt, const char* from, int toAt, const char* to, unsigned flags);
int __real_link(const char* from, const char* to);
int __real_linkat(int fromAt, const char* from, int toAt, const char* to, int flags);
}

namespace {

struct Watch {
  std::string directory;  // "" while the watch is off
  int log = -1;
  std::string failLine;
  int failCount = 0;
  int failError = 0;
  int seen = 0;  // calls so far that would log failLine
  std::string shortLine;
  int shortCount = 0;
  int shortSeen = 0;  // calls so far that would log shortLine
  std::string afterLine;
  std::function<void()> afterAction;
};

Watch watch;

std::string DescriptorPath(int fd) {
  char path[4096];
  ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : "";
}

// The path `name` gives relative to the directory `at` (a descriptor or AT_FDCWD).
std::string PathAt(int at, const char* name) {
  if (name[0] == '/') return name;
  if (at != AT_FDCWD) return DescriptorPath(at) + "/" + name;
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + name : name;
}

bool Watched(const std::string& path) {
  const std::string& root = watch.directory;
  return !root.empty() && (path == root || path.compare(0, root.size() + 1, root + "/") == 0);
}

// A path as the log names it: relative to the watched directory when below it.
std::string Named(const std::string& path) {
  if (path == watch.directory) return ".";
  return Watched(path) ? path.substr(watch.directory.size() + 1) : path;
}

bool IsDirectory(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

// The log is below the watched directory: its own writes go past the watch.
bool Log(const std::string& line) {
  const std::string text = line + "\n";
  return __real_write(watch.log, text.data(), text.size()) >= 0;
}

// Logs `line` ("" for a call on no watched name); true when this call is to fail, errno set.
bool Fails(const std::string& line) {
  if (line.empty()) return false;
  const bool fails = line == watch.failLine && ++watch.seen == watch.failCount;
  if (!Log(fails ? line + " fails" : line)) return false;
  if (fails) errno = watch.failError;
  return fails;
}

// A delete that logged `line` has been made: the action waiting for it runs, once.
int Deleted(const std::string& line, int result) {
  if (line.empty() || line != watch.afterLine || !watch.afterAction) return result;
  const int error = errno;
  const std::function<void()> action = watch.afterAction;
  watch.afterAction = nullptr;
  action();
  errno = error;
  return result;
}

std::string OneName(const char* verb, const std::string& path) {
  return Watched(path) ? verb + Named(path) : "";
}

std::string TwoNames(const char* verb, const std::string& from, const std::string& to) {
  if (!Watched(from) && !Watched(to)) return "";
  return verb + Named(from) + " to " + Named(to);
}

std::string SyncLine(int fd) {
  return OneName(IsDirectory(fd) ? "sync directory " : "sync ", DescriptorPath(fd));
}

// Logs a write of `count` bytes to `fd` and gives how many of them the host is to take: all, half
// of them when this write is to be cut short, or -1 (errno set) when it is to fail.
ssize_t BytesTaken(int fd, size_t count) {
  const ssize_t all = static_cast<ssize_t>(count);
  if (watch.directory.empty()) return all;
  const std::string line = OneName("write ", DescriptorPath(fd));
  if (!line.empty() && line == watch.shortLine && ++watch.shortSeen == watch.shortCount &&
      count > 1) {
    Log(line + " short");
    return all / 2;
  }
  return Fails(line) ? -1 : all;
}

// The first `taken` bytes of the `count` parts.
std::vector<iovec> Head(const iovec* parts, int count, size_t taken) {
  std::vector<iovec> head;
  for (int i = 0; i < count && taken > 0; ++i) {
    const size_t length = parts[i].iov_len < taken ? parts[i].iov_len : taken;
    head.push_back({parts[i].iov_base, length});
    taken -= length;
  }
  return head;
}

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

void WatchHostCalls(const std::string& directory, const std::string& log) {
  watch = Watch{};
  watch.log = __real_open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  watch.directory = directory;
}

void FailHostCall(const std::string& line, int count, int error) {
  watch.failLine = line;
  watch.failCount = count;
  watch.failError = error;
  watch.seen = 0;
}

void ShortenHostWrite(const std::string& line, int count) {
  watch.shortLine = line;
  watch.shortCount = count;
  watch.shortSeen = 0;
}

void AfterHostDelete(const std::string& line, const std::function<void()>& action) {
  watch.afterLine = line;
  watch.afterAction = action;
}

std::vector<std::string> HostCallLines(const std::string& log) {
  std::istringstream text(FileBytes(log));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

extern "C" {

int __wrap_open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return Fails(OneName("open ", PathAt(AT_FDCWD, path))) ? -1 : __real_open(path, flags, mode);
}

int __wrap_openat(int at, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return Fails(OneName("open ", PathAt(at, path))) ? -1 : __real_openat(at, path, flags, mode);
}

ssize_t __wrap_write(int fd, const void* bytes, size_t count) {
  const ssize_t taken = BytesTaken(fd, count);
  return taken < 0 ? -1 : __real_write(fd, bytes, static_cast<size_t>(taken));
}

ssize_t __wrap_writev(int fd, const struct iovec* parts, int count) {
  size_t total = 0;
  for (int i = 0; i < count; ++i) total += parts[i].iov_len;
  const ssize_t taken = BytesTaken(fd, total);
  if (taken < 0) return -1;
  if (static_cast<size_t>(taken) == total) return __real_writev(fd, parts, count);
  const std::vector<iovec> head = Head(parts, count, static_cast<size_t>(taken));
  return __real_writev(fd, head.data(), static_cast<int>(head.size()));
}

int __wrap_fsync(int fd) {
  return Fails(SyncLine(fd)) ? -1 : __real_fsync(fd);
}

int __wrap_fdatasync(int fd) {
  return Fails(SyncLine(fd)) ? -1 : __real_fdatasync(fd);
}

int __wrap_close(int fd) {
  if (!IsDirectory(fd) && Fails(OneName("close ", DescriptorPath(fd)))) return -1;
  return __real_close(fd);
}

int __wrap_unlink(const char* path) {
  const std::string line = OneName("delete ", PathAt(AT_FDCWD, path));
  return Fails(line) ? -1 : Deleted(line, __real_unlink(path));
}

int __wrap_unlinkat(int at, const char* path, int flags) {
  const char* verb = (flags & AT_REMOVEDIR) != 0 ? "delete directory " : "delete ";
  const std::string line = OneName(verb, PathAt(at, path));
  return Fails(line) ? -1 : Deleted(line, __real_unlinkat(at, path, flags));
}

int __wrap_rename(const char* from, const char* to) {
  const std::string line = TwoNames("rename ", PathAt(AT_FDCWD, from), PathAt(AT_FDCWD, to));
  return Fails(line) ? -1 : __real_rename(from, to);
}

int __wrap_renameat(int fromAt, const char* from, int toAt, const char* to) {
  const std::string line = TwoNames("rename ", PathAt(fromAt, from), PathAt(toAt, to));
  return Fails(line) ? -1 : __real_renameat(fromAt, from, toAt, to);
}

int __wrap_renameat2(int fromAt, const char* from, int toAt, const char* to, unsigned flags) {
  const std::string line = TwoNames("rename ", PathAt(fromAt, from), PathAt(toAt, to));
  return Fails(line) ? -1 : __real_renameat2(fromAt, from, toAt, to, flags);
}

int __wrap_link(const char* from, const char* to) {
  const std::string line = TwoNames("link ", PathAt(AT_FDCWD, from), PathAt(AT_FDCWD, to));
  return Fails(line) ? -1 : __real_link(from, to);
}

int __wrap_linkat(int fromAt, const char* from, int toAt, const char* to, int flags) {
  const std::string line = TwoNames("link ", PathAt(fromAt, from), PathAt(toAt, to));
  return Fails(line) ? -1 : __real_linkat(fromAt, from, toAt, to, flags);
}

}  // extern "C"
