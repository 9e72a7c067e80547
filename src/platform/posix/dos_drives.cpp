// The drive table: C: is the host's root; tests may map further letters to host directories.
// The current drive's directory is also the process's working directory; when something else
// (a forked test, say) moves the process, the current drive takes the new directory over.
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
  std::string entered;  // the working directory as the layer last left it; empty: not yet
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

std::string WorkingDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

DriveTable& Table() {
  if (!table.ready) ResetDrivesForTest();
  return table;
}

Drive& DriveOf(char letter) {
  return Table().drives[UpperCase(letter) - 'A'];
}

// A working directory changed behind the layer's back becomes the current drive's directory,
// when it lies on that drive.
void AdoptOutsideChange() {
  DriveTable& drives = Table();
  std::string path = WorkingDirectory();
  if (path.empty() || path == drives.entered) return;
  Drive& drive = DriveOf(drives.current);
  if (path != drive.root && path.compare(0, drive.root.size() + 1, drive.root + "/") != 0) return;
  drive.directory = NamesOfHostPath(path.substr(drive.root.size()));
  drives.entered = path;
}

}  // namespace

void ResetDrivesForTest() {
  table.entered.clear();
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
  AdoptOutsideChange();
  Table().current = UpperCase(letter);
}

const std::vector<std::string>& DriveDirectory(char letter) {
  if (UpperCase(letter) == CurrentDrive()) AdoptOutsideChange();
  return DriveOf(letter).directory;
}

void SetDriveDirectory(char letter, const std::vector<std::string>& names) {
  DriveOf(letter).directory = names;
  table.entered = WorkingDirectory();
}

std::string HostPathOf(char letter, const std::vector<std::string>& names) {
  std::string path = DriveOf(letter).root;
  for (const std::string& name : names) path += "/" + name;
  return path.empty() ? "/" : path;
}
