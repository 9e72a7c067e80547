// The floor of the list rewrite: the same durable system calls and nothing else. Copies
// 3RDPARTY.DAT to 3RDPARTY.TMP in 64 KiB blocks, syncs and closes it, deletes the old list,
// syncs the directory, renames, syncs the directory: list_floor_run DIRECTORY
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "own_time.h"

namespace {

bool SyncDirectory() {
  const int directory = open(".", O_RDONLY | O_DIRECTORY);
  const bool synced = directory >= 0 && fsync(directory) == 0;
  return close(directory) == 0 && synced;
}

bool CopyBlocks(int from, int to) {
  static char block[64 * 1024];
  for (;;) {
    const ssize_t got = read(from, block, sizeof block);
    if (got <= 0) return got == 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, block + done, got - done);
      if (put <= 0) return false;
      done += put;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const OwnStart start = StartOwnTime();
  if (argc != 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: list_floor_run DIRECTORY\n");
    return 2;
  }
  const int list = open("3RDPARTY.DAT", O_RDONLY);
  const int temporary = open("3RDPARTY.TMP", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const bool done = list >= 0 && temporary >= 0 && CopyBlocks(list, temporary) &&
                    fsync(temporary) == 0 && close(temporary) == 0 && close(list) == 0 &&
                    unlink("3RDPARTY.DAT") == 0 && SyncDirectory() &&
                    rename("3RDPARTY.TMP", "3RDPARTY.DAT") == 0 && SyncDirectory();
  if (!done) std::perror("list_floor_run");
  if (done) PrintOwnTime(start);
  return done ? 0 : 1;
}
