// The drive table: C: is the host's root. The current drive's directory is also the process's
// working directory, learnt once at start.
#include "platform/posix/disk_drives.h"

#include <unistd.h>

#include "platform/bounded_text.h"

namespace {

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

std::string WorkingDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

DriveTable& Table() {
  if (!table.ready) StartDrives();
  return table;
}

}  // namespace

void StartDrives() {
  for (Drive& drive : table.drives) drive = Drive{false, "", {}};
  table.drives['C' - 'A'] = Drive{true, "", NamesOfHostPath(WorkingDirectory())};
  table.current = 'C';
  table.ready = true;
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
