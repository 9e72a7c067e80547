// Every call the DOS layer makes into the host file system, each giving 0 or the errno.
#include "platform/posix/disk_host_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int ErrnoOf(int result) {
  return result == 0 ? 0 : errno;
}

int Opened(int result, int* fd) {
  if (result < 0) return errno;
  *fd = result;
  return 0;
}

}  // namespace

int HostOpenDirectory(int directory, const std::string& name, int* fd) {
  return Opened(openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                fd);
}

int HostOpenDirectory(const char* path, int* fd) {
  return Opened(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC), fd);
}

int HostHoldEntry(int directory, const std::string& name, int* fd) {
  return Opened(openat(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC), fd);
}

int HostReadLink(int link, std::string* target) {
  char bytes[4096];
  const ssize_t length = readlinkat(link, "", bytes, sizeof bytes);
  if (length < 0) return errno;
  if (static_cast<size_t>(length) == sizeof bytes) return ENAMETOOLONG;
  target->assign(bytes, static_cast<size_t>(length));
  return 0;
}

int HostStatAt(int directory, const std::string& name, struct stat* status) {
  return ErrnoOf(fstatat(directory, name.c_str(), status, AT_SYMLINK_NOFOLLOW));
}

int HostStat(int fd, struct stat* status) {
  return ErrnoOf(fstat(fd, status));
}

int HostFileSystemType(int fd, long* type) {
  struct statfs status;
  if (fstatfs(fd, &status) != 0) return errno;
  *type = static_cast<long>(status.f_type);
  return 0;
}

bool HostSameFile(int first, int second) {
  if (first == second) return first >= 0;
  struct stat a, b;
  return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

int HostListDirectory(int directory, std::vector<std::string>* names) {
  // Read straight from the held descriptor, from its first entry on.
  if (lseek(directory, 0, SEEK_SET) < 0) return errno;
  names->clear();
  alignas(dirent64) char entries[32 * 1024];
  for (;;) {
    const ssize_t got = getdents64(directory, entries, sizeof entries);
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t at = 0; at < got;) {
      const dirent64* entry = reinterpret_cast<const dirent64*>(entries + at);
      names->emplace_back(entry->d_name);
      at += entry->d_reclen;
    }
  }
}

int HostChangeDirectory(int directory) {
  return ErrnoOf(fchdir(directory));
}

int HostMakeDirectory(int directory, const std::string& name) {
  return ErrnoOf(mkdirat(directory, name.c_str(), 0755));
}

int HostUnlink(int directory, const std::string& name) {
  return ErrnoOf(unlinkat(directory, name.c_str(), 0));
}

int HostRenameNoReplace(int fromDirectory, const std::string& from, int toDirectory,
                        const std::string& to) {
  if (renameat2(fromDirectory, from.c_str(), toDirectory, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the flag: a hard link fails on an existing name, so nothing is lost.
  if (linkat(fromDirectory, from.c_str(), toDirectory, to.c_str(), 0) == 0)
    return ErrnoOf(unlinkat(fromDirectory, from.c_str(), 0));
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // Nor links (FAT): the name is looked at right before the rename, as near as such a host allows.
  struct stat existing;
  if (fstatat(toDirectory, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ErrnoOf(renameat(fromDirectory, from.c_str(), toDirectory, to.c_str()));
}

int HostRenameReplacing(int fromDirectory, const std::string& from, int toDirectory,
                        const std::string& to) {
  return ErrnoOf(renameat(fromDirectory, from.c_str(), toDirectory, to.c_str()));
}

int HostOpen(int directory, const std::string& name, int flags, int* fd) {
  int result;
  do result = openat(directory, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  while (result < 0 && errno == EINTR);
  return Opened(result, fd);
}

int HostCreateFresh(int directory, const std::string& name, int* fd) {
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

int HostRead(int fd, void* into, size_t count, size_t* got) {
  ssize_t result;
  do result = read(fd, into, count);
  while (result < 0 && errno == EINTR);
  if (result < 0) return errno;
  *got = static_cast<size_t>(result);
  return 0;
}

void StartHostSync(int fd, HostSyncJob* job) {
  *job = HostSyncJob{fd, 0, false, {}};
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

int HostSeek(int fd, off_t offset) {
  return lseek(fd, offset, SEEK_SET) < 0 ? errno : 0;
}

int HostWrite(int fd, const void* bytes, size_t count, size_t* written) {
  const char* next = static_cast<const char*>(bytes);
  *written = 0;
  while (*written < count) {
    ssize_t result = write(fd, next + *written, count - *written);
    if (result < 0 && errno == EINTR) continue;
    if (result < 0) return errno;
    if (result == 0) return ENOSPC;
    *written += static_cast<size_t>(result);
  }
  return 0;
}

int HostSetTimes(int fd, time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  return ErrnoOf(futimens(fd, times));
}

int HostSync(int fd) {
  int result;
  do result = fsync(fd);
  while (result < 0 && errno == EINTR);
  // Devices and some file systems cannot sync; what they hold is then as safe as it gets.
  if (result < 0 && errno == EINVAL) return 0;
  return result < 0 ? errno : 0;
}

void HostStartWriteback(int fd) {
  // A failure here costs only the head start: the sync at close reports any real fault.
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int HostClose(int fd) {
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  return ErrnoOf(close(fd));
}
