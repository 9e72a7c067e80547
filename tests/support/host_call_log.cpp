// The host call watch: the C library's file functions, defined here so that the program's own
// calls reach them first, each logging what it does to a watched name and handing on to the
// library's function of the same name.
#include "support/host_call_log.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <sstream>

#include "support/temp_tree.h"

namespace {

// The settings and the counter that the replaced functions below consult through Watched and
// Fails. With an empty directory no path counts as watched, so calls pass straight through to the
// library.
struct Watch {
  std::string directory;  // "" while the watch is off
  int log = -1;
  std::string failLine;
  int failCount = 0;
  int failError = 0;
  int seen = 0;  // calls so far that would log failLine
};

// One per process: a forked child inherits a copy, and its count of matching calls then runs on
// separately from the parent's.
Watch watch;

// The C library's own function `name`.
template <typename Function>
Function* LibraryFunction(const char* name) {
  // RTLD_NEXT looks only in the objects loaded after this one, so it finds the library's function.
  // An ordinary lookup could find the replacement here, which would then call itself without end.
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// Linux shows an open descriptor's path as a link under /proc/self/fd. readlink adds no
// terminating NUL, hence the explicit length. A bad descriptor gives "", which is never watched.
// For a file already deleted, Linux appends " (deleted)" to the path.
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

// The slash in the comparison keeps whole names apart: with /tmp/a watched, /tmp/a/x matches but
// /tmp/ab does not. Paths are compared as text, so the directory must be given as getcwd and /proc
// spell it: absolute, links resolved, no slash at the end.
bool Watched(const std::string& path) {
  const std::string& root = watch.directory;
  return !root.empty() && (path == root || path.compare(0, root.size() + 1, root + "/") == 0);
}

// A watched path as the log names it, relative to the watched directory.
std::string Named(const std::string& path) {
  if (path == watch.directory) return ".";
  return Watched(path) ? path.substr(watch.directory.size() + 1) : path;
}

// A descriptor that fstat rejects counts as no directory.
bool IsDirectory(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

// Logs `line` ("" for a call on no watched name); true when this call is to fail, errno set.
bool Fails(const std::string& line) {
  if (line.empty()) return false;
  // The counter moves only on a matching line, so exactly one call fails. With failCount 2, the
  // first match makes seen 1 and passes, the second fails, and the third passes again. A count of
  // 0 fails nothing.
  const bool fails = line == watch.failLine && ++watch.seen == watch.failCount;
  const std::string text = line + (fails ? " fails\n" : "\n");
  // The line is written before the library is called, so it records the attempt and not its
  // outcome. If the log cannot be written, no failure is produced either.
  if (write(watch.log, text.data(), text.size()) < 0) return false;
  // Set after the write, which may itself change errno.
  if (fails) errno = watch.failError;
  return fails;
}

// The verb carries its own trailing space. The empty result for an unwatched path is what tells
// Fails to neither log nor count the call.
std::string OneName(const char* verb, const std::string& path) {
  return Watched(path) ? verb + Named(path) : "";
}

// One watched side is enough, and the other keeps its full path: with /tmp/a watched, moving
// /tmp/a/x to /tmp/b logs "rename x to /tmp/b".
std::string TwoNames(const char* verb, const std::string& from, const std::string& to) {
  if (!Watched(from) && !Watched(to)) return "";
  return verb + Named(from) + " to " + Named(to);
}

// Directory syncs get their own verb, so a test can tell making a name durable from making a
// file's contents durable.
std::string SyncLine(int fd) {
  return OneName(IsDirectory(fd) ? "sync directory " : "sync ", DescriptorPath(fd));
}

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// The shared end of the four open functions. The failure is decided before the library is called,
// so an open made to fail neither creates nor truncates the file.
template <typename Open>
int OpenAt(const char* function, int at, const char* path, int flags, mode_t mode) {
  static Open* const library = LibraryFunction<Open>(function);
  if (Fails(OneName("open ", PathAt(at, path)))) return -1;
  return library(at, path, flags, mode);
}

}  // namespace

// Clears any failure set earlier, so FailHostCall has to come after this call.
void WatchHostCalls(const std::string& directory, const std::string& log) {
  watch = Watch{};
  // Goes straight to the library, so opening the log is not itself logged. O_APPEND lets a forked
  // child add lines behind the parent's without overwriting them, and O_CLOEXEC keeps the
  // descriptor out of started programs.
  watch.log = LibraryFunction<int(int, const char*, int, ...)>("openat")(
      AT_FDCWD, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  watch.directory = directory;
}

// The line is matched whole, as the log shows it but without its line end or " fails", for example
// "delete X". Counting starts again at this call, so earlier matches do not matter.
void FailHostCall(const std::string& line, int count, int error) {
  watch.failLine = line;
  watch.failCount = count;
  watch.failError = error;
  watch.seen = 0;
}

// A log that cannot be read comes back as a single line, the marker text from FileBytes.
std::vector<std::string> HostCallLines(const std::string& log) {
  std::istringstream text(FileBytes(log));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

extern "C" {

// With AT_FDCWD, openat resolves names just as open does, so both share one path.
int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenAt<int(int, const char*, int, ...)>("openat", AT_FDCWD, path, flags, mode);
}

// The C library exports the 64-bit variants under names of their own, and code built for large
// file offsets may call those instead.
int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenAt<int(int, const char*, int, ...)>("openat64", AT_FDCWD, path, flags, mode);
}

int openat(int at, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenAt<int(int, const char*, int, ...)>("openat", at, path, flags, mode);
}

int openat64(int at, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenAt<int(int, const char*, int, ...)>("openat64", at, path, flags, mode);
}

int fsync(int fd) {
  static auto* const library = LibraryFunction<int(int)>("fsync");
  return Fails(SyncLine(fd)) ? -1 : library(fd);
}

// Logs the same line as fsync, so the log does not tell the two apart.
int fdatasync(int fd) {
  static auto* const library = LibraryFunction<int(int)>("fdatasync");
  return Fails(SyncLine(fd)) ? -1 : library(fd);
}

int close(int fd) {
  static auto* const library = LibraryFunction<int(int)>("close");
  // Closing a directory is left out of the log, although opening one is in it. A close made to
  // fail never reaches the library, so the descriptor stays open.
  if (!IsDirectory(fd) && Fails(OneName("close ", DescriptorPath(fd)))) return -1;
  return library(fd);
}

int unlink(const char* path) noexcept {
  static auto* const library = LibraryFunction<int(const char*)>("unlink");
  return Fails(OneName("delete ", PathAt(AT_FDCWD, path))) ? -1 : library(path);
}

// With AT_REMOVEDIR the call removes a directory, hence the separate verb.
int unlinkat(int at, const char* path, int flags) noexcept {
  static auto* const library = LibraryFunction<int(int, const char*, int)>("unlinkat");
  const char* verb = (flags & AT_REMOVEDIR) != 0 ? "delete directory " : "delete ";
  return Fails(OneName(verb, PathAt(at, path))) ? -1 : library(at, path, flags);
}

int rename(const char* from, const char* to) noexcept {
  static auto* const library = LibraryFunction<int(const char*, const char*)>("rename");
  const std::string line = TwoNames("rename ", PathAt(AT_FDCWD, from), PathAt(AT_FDCWD, to));
  return Fails(line) ? -1 : library(from, to);
}

// Each name is resolved against its own directory descriptor, so the two may lie in different
// directories.
int renameat(int fromAt, const char* from, int toAt, const char* to) noexcept {
  static auto* const library = LibraryFunction<int(int, const char*, int, const char*)>("renameat");
  const std::string line = TwoNames("rename ", PathAt(fromAt, from), PathAt(toAt, to));
  return Fails(line) ? -1 : library(fromAt, from, toAt, to);
}

// The flags do not show in the line: a rename that must not replace its target logs like a plain
// one.
int renameat2(int fromAt, const char* from, int toAt, const char* to, unsigned flags) noexcept {
  static auto* const library =
      LibraryFunction<int(int, const char*, int, const char*, unsigned)>("renameat2");
  const std::string line = TwoNames("rename ", PathAt(fromAt, from), PathAt(toAt, to));
  return Fails(line) ? -1 : library(fromAt, from, toAt, to, flags);
}

int link(const char* from, const char* to) noexcept {
  static auto* const library = LibraryFunction<int(const char*, const char*)>("link");
  const std::string line = TwoNames("link ", PathAt(AT_FDCWD, from), PathAt(AT_FDCWD, to));
  return Fails(line) ? -1 : library(from, to);
}

int linkat(int fromAt, const char* from, int toAt, const char* to, int flags) noexcept {
  static auto* const library =
      LibraryFunction<int(int, const char*, int, const char*, int)>("linkat");
  const std::string line = TwoNames("link ", PathAt(fromAt, from), PathAt(toAt, to));
  return Fails(line) ? -1 : library(fromAt, from, toAt, to, flags);
}

}  // extern "C"
