// Every call the DOS layer makes into the host file system, each giving kNone or the errno met.
#include "platform/posix/disk_host_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

HostError ErrorOf(int result) {
  return result == 0 ? HostError::kNone : HostErrorOf(errno);
}

HostError Opened(int result, int* fd) {
  if (result < 0) return HostErrorOf(errno);
  *fd = result;
  return HostError::kNone;
}

}  // namespace

HostError HostOpenDirectory(int directory, const std::string& name, int* fd) {
  return Opened(openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                fd);
}

HostError HostOpenDirectory(const char* path, int* fd) {
  return Opened(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC), fd);
}

HostError HostHoldEntry(int directory, const std::string& name, int* fd) {
  return Opened(openat(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC), fd);
}

HostError HostReadLink(int link, std::string* target) {
  char bytes[4096];
  const ssize_t length = readlinkat(link, "", bytes, sizeof bytes);
  if (length < 0) return HostErrorOf(errno);
  if (static_cast<size_t>(length) == sizeof bytes) return HostErrorOf(ENAMETOOLONG);
  target->assign(bytes, static_cast<size_t>(length));
  return HostError::kNone;
}

HostError HostStatAt(int directory, const std::string& name, struct stat* status) {
  return ErrorOf(fstatat(directory, name.c_str(), status, AT_SYMLINK_NOFOLLOW));
}

HostError HostStat(int fd, struct stat* status) {
  return ErrorOf(fstat(fd, status));
}

HostError HostFileSystemType(int fd, long* type) {
  struct statfs status;
  if (fstatfs(fd, &status) != 0) return HostErrorOf(errno);
  *type = static_cast<long>(status.f_type);
  return HostError::kNone;
}

bool HostSameFile(int first, int second) {
  if (first == second) return first >= 0;
  struct stat a, b;
  return fstat(first, &a) == 0 && fstat(second, &b) == 0 && SameFile(a, b);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

HostError HostListDirectory(int directory, std::vector<std::string>* names) {
  // Read straight from the held descriptor, from its first entry on.
  if (lseek(directory, 0, SEEK_SET) < 0) return HostErrorOf(errno);
  names->clear();
  alignas(dirent64) char entries[32 * 1024];
  for (;;) {
    const ssize_t got = getdents64(directory, entries, sizeof entries);
    if (got < 0) return HostErrorOf(errno);
    if (got == 0) return HostError::kNone;
    for (ssize_t at = 0; at < got;) {
      const dirent64* entry = reinterpret_cast<const dirent64*>(entries + at);
      names->emplace_back(entry->d_name);
      at += entry->d_reclen;
    }
  }
}

HostError HostChangeDirectory(int directory) {
  return ErrorOf(fchdir(directory));
}

HostError HostMakeDirectory(int directory, const std::string& name) {
  return ErrorOf(mkdirat(directory, name.c_str(), 0755));
}

HostError HostUnlink(int directory, const std::string& name) {
  return ErrorOf(unlinkat(directory, name.c_str(), 0));
}

HostError HostRenameNoReplace(int fromDirectory, const std::string& from, int toDirectory,
                              const std::string& to) {
  if (renameat2(fromDirectory, from.c_str(), toDirectory, to.c_str(), RENAME_NOREPLACE) == 0)
    return HostError::kNone;
  if (errno != EINVAL && errno != ENOSYS) return HostErrorOf(errno);
  // File systems without the flag: a hard link fails on an existing name, so nothing is lost.
  if (linkat(fromDirectory, from.c_str(), toDirectory, to.c_str(), 0) == 0)
    return ErrorOf(unlinkat(fromDirectory, from.c_str(), 0));
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return HostErrorOf(errno);
  // Nor links (FAT): the name is looked at right before the rename, as near as such a host allows.
  struct stat existing;
  if (fstatat(toDirectory, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
    return HostError::kExists;
  if (errno != ENOENT) return HostErrorOf(errno);
  return ErrorOf(renameat(fromDirectory, from.c_str(), toDirectory, to.c_str()));
}

HostError HostRenameReplacing(int fromDirectory, const std::string& from, int toDirectory,
                              const std::string& to) {
  return ErrorOf(renameat(fromDirectory, from.c_str(), toDirectory, to.c_str()));
}

HostError HostOpen(int directory, const std::string& name, int flags, int* fd) {
  int result;
  do result = openat(directory, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  while (result < 0 && errno == EINTR);
  return Opened(result, fd);
}

HostError HostCreateFresh(int directory, const std::string& name, int* fd) {
  int result;
  do
    result =
        openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  while (result < 0 && errno == EINTR);
  return Opened(result, fd);
}

mode_t HostCreationMask() {
  // Reading the umask sets it; the value read goes straight back.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

void HostTakeOwnership(int fd, uid_t owner, gid_t group, mode_t mode) {
  // Who may not give a file away may still give it one of their own groups.
  const bool keepBoth = owner == static_cast<uid_t>(-1) && group == static_cast<gid_t>(-1);
  if (!keepBoth && fchown(fd, owner, group) != 0) fchown(fd, static_cast<uid_t>(-1), group);
  // After the owner, since a change of owner clears the set-id bits.
  fchmod(fd, mode);
}

HostError HostRead(int fd, void* into, size_t count, size_t* got) {
  ssize_t result;
  do result = read(fd, into, count);
  while (result < 0 && errno == EINTR);
  if (result < 0) return HostErrorOf(errno);
  *got = static_cast<size_t>(result);
  return HostError::kNone;
}

void StartHostSync(int fd, HostSyncJob* job) {
  *job = HostSyncJob{fd, HostError::kNone, false, {}};
  auto sync = [](void* started) -> void* {
    HostSyncJob* running = static_cast<HostSyncJob*>(started);
    running->error = HostSync(running->fd);
    return nullptr;
  };
  // The thread starts with every signal blocked, so the handlers always run on the caller's.
  sigset_t every, before;
  sigfillset(&every);
  pthread_sigmask(SIG_SETMASK, &every, &before);
  job->threaded = pthread_create(&job->thread, nullptr, sync, job) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!job->threaded) job->error = HostSync(fd);
}

void FinishHostSync(HostSyncJob* job) {
  if (job->threaded) pthread_join(job->thread, nullptr);
}

HostError HostSeek(int fd, off_t offset) {
  return lseek(fd, offset, SEEK_SET) < 0 ? HostErrorOf(errno) : HostError::kNone;
}

HostError HostWrite(int fd, const void* bytes, size_t count, size_t* written) {
  const char* next = static_cast<const char*>(bytes);
  *written = 0;
  while (*written < count) {
    ssize_t result = write(fd, next + *written, count - *written);
    if (result < 0 && errno == EINTR) continue;
    if (result < 0) return HostErrorOf(errno);
    if (result == 0) return HostErrorOf(ENOSPC);
    *written += static_cast<size_t>(result);
  }
  return HostError::kNone;
}

HostError HostSetTimes(int fd, time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  return ErrorOf(futimens(fd, times));
}

HostError HostSync(int fd) {
  int result;
  do result = fsync(fd);
  while (result < 0 && errno == EINTR);
  // Devices and some file systems cannot sync; what they hold is then as safe as it gets.
  if (result < 0 && errno == EINVAL) return HostError::kNone;
  return result < 0 ? HostErrorOf(errno) : HostError::kNone;
}

void HostStartWriteback(int fd) {
  // A failure here costs only the head start: the sync at close reports any real fault.
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

HostError HostClose(int fd) {
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  return ErrorOf(close(fd));
}
