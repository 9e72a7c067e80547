// The drive table: C: is the host's root; tests may map further letters to host directories.
// The current drive's directory is the process's working directory, read afresh each time, so
// it cannot go stale when something else (a forked test, say) changes that directory.
#include "platform/posix/dos_drives.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/bounded_text.h"
#include "platform/posix/test_hooks.h"

namespace {

struct Drive {
  bool exists;
  std::string root;  // host directory without its final "/"; empty for the host's root
  std::vector<std::string> directory;
};

struct DriveTable {
  bool ready;
  char current;
  Drive drives[26];
};

DriveTable table;

std::vector<std::string> NamesOfHostPath(const std::string& path) {
  std::vector<std::string> names;
  std::string name;
  for (char c : path + "/") {
    if (c != '/') {
      name.push_back(c);
      continue;
    }
    if (!name.empty()) names.push_back(name);
    name.clear();
  }
  return names;
}

// The process's working directory below `root`, or false when it lies elsewhere.
bool WorkingDirectoryBelow(const std::string& root, std::vector<std::string>* names) {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) == nullptr) return false;
  std::string path(buffer);
  if (path != root && path.compare(0, root.size() + 1, root + "/") != 0) return false;
  *names = NamesOfHostPath(path.substr(root.size()));
  return true;
}

DriveTable& Table() {
  if (!table.ready) ResetDrivesForTest();
  return table;
}

Drive& DriveOf(char letter) {
  return Table().drives[UpperCase(letter) - 'A'];
}

}  // namespace

void ResetDrivesForTest() {
  for (Drive& drive : table.drives) drive = Drive{false, "", {}};
  table.drives['C' - 'A'] = Drive{true, "", {}};
  table.current = 'C';
  table.ready = true;
}

void MapDriveForTest(char letter, const char* hostDirectory) {
  // The root as the host's working directory spells it, so the two can be compared.
  char* resolved = realpath(hostDirectory, nullptr);
  std::string root(resolved != nullptr ? resolved : hostDirectory);
  free(resolved);
  while (!root.empty() && root.back() == '/') root.pop_back();
  DriveOf(letter) = Drive{true, root, {}};
}

bool DriveExists(char letter) {
  char upper = UpperCase(letter);
  return upper >= 'A' && upper <= 'Z' && DriveOf(upper).exists;
}

char CurrentDrive() {
  return Table().current;
}

void SelectDrive(char letter) {
  Drive& leaving = DriveOf(CurrentDrive());
  leaving.directory = DriveDirectory(CurrentDrive());
  Table().current = UpperCase(letter);
}

std::vector<std::string> DriveDirectory(char letter) {
  Drive& drive = DriveOf(letter);
  std::vector<std::string> names;
  if (UpperCase(letter) == CurrentDrive() && WorkingDirectoryBelow(drive.root, &names))
    return names;
  return drive.directory;
}

void SetDriveDirectory(char letter, const std::vector<std::string>& names) {
  DriveOf(letter).directory = names;
}

std::string HostPathOf(char letter, const std::vector<std::string>& names) {
  std::string path = DriveOf(letter).root;
  for (const std::string& name : names) path += "/" + name;
  return path.empty() ? "/" : path;
}
