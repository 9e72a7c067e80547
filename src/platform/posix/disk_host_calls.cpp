// Every call the DOS layer makes into the host file system, each giving 0 or the errno.
#include "platform/posix/disk_host_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int ErrnoOf(int result) {
  return result == 0 ? 0 : errno;
}

}  // namespace

int HostLstat(const std::string& path, struct stat* status) {
  return ErrnoOf(lstat(path.c_str(), status));
}

int HostStat(const std::string& path, struct stat* status) {
  return ErrnoOf(stat(path.c_str(), status));
}

bool HostIsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int HostListDirectory(const std::string& path, std::vector<std::string>* names) {
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) return errno;
  names->clear();
  errno = 0;
  while (dirent* entry = readdir(directory)) names->emplace_back(entry->d_name);
  int error = errno;
  closedir(directory);
  return error;
}

int HostChangeDirectory(const std::string& path) {
  return ErrnoOf(chdir(path.c_str()));
}

int HostMakeDirectory(const std::string& path) {
  return ErrnoOf(mkdir(path.c_str(), 0777));
}

int HostUnlink(const std::string& path) {
  return ErrnoOf(unlink(path.c_str()));
}

int HostRenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the flag: a hard link fails on an existing name, so nothing is lost.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  return ErrnoOf(unlink(from.c_str()));
}

int HostRenameReplacing(const std::string& from, const std::string& to) {
  return ErrnoOf(rename(from.c_str(), to.c_str()));
}

int HostSyncDirectory(const std::string& path) {
  int fd = 0;
  int error = HostOpen(path, O_RDONLY | O_DIRECTORY, &fd);
  if (error != 0) return error;
  error = HostSync(fd);
  HostClose(fd);
  return error;
}

int HostOpen(const std::string& path, int flags, int* fd) {
  int result;
  do result = open(path.c_str(), flags | O_CLOEXEC, 0666);
  while (result < 0 && errno == EINTR);
  if (result < 0) return errno;
  *fd = result;
  return 0;
}

int HostRead(int fd, void* into, size_t count, size_t* got) {
  ssize_t result;
  do result = read(fd, into, count);
  while (result < 0 && errno == EINTR);
  if (result < 0) return errno;
  *got = static_cast<size_t>(result);
  return 0;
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
