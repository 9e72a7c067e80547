/*
 * Mounts a 256 KB tmpfs on a directory for the object's lifetime, so that tests can run out of
 * disk space for real; Fill uses the space up.
 */
#include "support/small_file_system.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem(const std::string& emptyDirectory) : directory(emptyDirectory) {
  // Mounting normally needs privileges; a refusal only leaves mounted false.
  mounted = mount("duskinst_test", directory.c_str(), "tmpfs", 0, "size=256k") == 0;
}

SmallFileSystem::~SmallFileSystem() {
  // MNT_DETACH takes the mount away even while files on it are still open.
  if (mounted) umount2(directory.c_str(), MNT_DETACH);
}

void SmallFileSystem::Fill(size_t leaving) const {
  int fd = open((directory + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const char chunk[4096] = {};
  while (write(fd, chunk, sizeof chunk) > 0) {
  }
  // The last partial page, so that not a single byte fits any more.
  while (write(fd, chunk, 1) > 0) {
  }
  const off_t size = lseek(fd, 0, SEEK_END);
  if (leaving > 0 &&
      ftruncate(fd, size > static_cast<off_t>(leaving) ? size - static_cast<off_t>(leaving) : 0) !=
          0) {
  }
  close(fd);
}
