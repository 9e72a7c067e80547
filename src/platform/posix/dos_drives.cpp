// The drive table: C: is the host's root and starts in the process's working directory; tests
// may map further letters to host directories.
#include "platform/posix/dos_drives.h"

#include <unistd.h>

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

std::vector<std::string> WorkingDirectoryNames() {
  std::vector<std::string> names;
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) == nullptr) return names;
  std::string name;
  for (const char* at = buffer;; ++at) {
    if (*at != '/' && *at != '\0') {
      name.push_back(*at);
      continue;
    }
    if (!name.empty()) names.push_back(name);
    name.clear();
    if (*at == '\0') return names;
  }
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
  table.drives['C' - 'A'] = Drive{true, "", WorkingDirectoryNames()};
  table.current = 'C';
  table.ready = true;
}

void MapDriveForTest(char letter, const char* hostDirectory) {
  std::string root(hostDirectory);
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
  Table().current = UpperCase(letter);
}

const std::vector<std::string>& DriveDirectory(char letter) {
  return DriveOf(letter).directory;
}

void SetDriveDirectory(char letter, const std::vector<std::string>& names) {
  DriveOf(letter).directory = names;
}

std::string HostPathOf(char letter, const std::vector<std::string>& names) {
  std::string path = DriveOf(letter).root;
  for (const std::string& name : names) path += "/" + name;
  return path.empty() ? "/" : path;
}
