// The drive table: C: is the host's root. The current drive's directory is also the process's
// working directory, learnt once at start. Directories are held by descriptor, so no rename or
// link on their path can move them.
#include "platform/posix/disk_drives.h"

#include <sys/stat.h>

#include "platform/bounded_text.h"
#include "platform/posix/disk_host_calls.h"

namespace {

struct DriveTable {
  bool ready;
  char current;
  Drive drives[26];
};

DriveTable table;

void Release(int fd) {
  if (fd >= 0) HostClose(fd);
}

int Held(const char* path) {
  int fd = -1;
  return HostOpenDirectory(path, &fd) == HostError::kNone ? fd : -1;
}

// A directory that was removed still opens while it is the working directory; it has no links.
bool StillExists(int directory) {
  struct stat status;
  return directory >= 0 && HostStat(directory, &status) == HostError::kNone && status.st_nlink > 0;
}

DriveTable& Table() {
  if (!table.ready) StartDrives();
  return table;
}

}  // namespace

bool StartDrives() {
  for (Drive& drive : table.drives) {
    if (table.ready) {
      Release(drive.root);
      for (int member : drive.chain) Release(member);
    }
    drive = Drive{false, -1, {}};
  }
  table.drives['C' - 'A'] = Drive{true, Held("/"), {Held(".")}};
  table.current = 'C';
  table.ready = true;
  return StillExists(DriveDirectory('C'));
}

Drive& DriveOf(char letter) {
  return Table().drives[UpperCase(letter) - 'A'];
}

bool DriveExists(char letter) {
  char upper = UpperCase(letter);
  return upper >= 'A' && upper <= 'Z' && DriveOf(upper).exists;
}

char CurrentDrive() {
  return Table().current;
}

void SelectDrive(char letter) {
  Table().current = UpperCase(letter);
}

int DriveRoot(char letter) {
  return DriveOf(letter).root;
}

int DriveDirectory(char letter) {
  const std::vector<int>& chain = DriveChain(letter);
  return chain.empty() ? -1 : chain.back();
}

const std::vector<int>& DriveChain(char letter) {
  return DriveOf(letter).chain;
}

void SetDriveChain(char letter, size_t kept, std::vector<int>* entered) {
  std::vector<int>& chain = DriveOf(letter).chain;
  while (chain.size() > kept) {
    Release(chain.back());
    chain.pop_back();
  }
  chain.insert(chain.end(), entered->begin(), entered->end());
  entered->clear();
}

bool IsDriveRoot(char letter, int directory) {
  return HostSameFile(DriveRoot(letter), directory);
}
