#include "dialogue_files.h"

#include <algorithm>

#include "support/scripted_console.h"

namespace {

// Records where it ran and with how many arguments, and prints nothing.
const char kArchiveScript[] = "#!/bin/sh\n{ pwd -P; echo \"$#\"; } > ZIPRAN.TXT\n";

}  // namespace

void PrepareHost(const TempTree& tree, const std::string& host) {
  tree.MakeDirectory(host);
  tree.WriteFile(host + "/3RDPARTY.DAT", kOtherModules);
  tree.WriteFile(host + "/DUSKINST.EXE", kInstallerBytes);
  tree.WriteFile(host + "/DUSKZIP.EXE", kArchiveScript);
  tree.SetExecutable(host + "/DUSKZIP.EXE");
}

std::string ArchiveRecord(const TempTree& tree, const std::string& directory) {
  const std::string record = directory + "/ZIPRAN.TXT";
  return tree.Exists(record) ? tree.ReadFile(record) : "";
}

std::vector<std::string> ScreenRows(const TextScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 0; row < kScreenRows; ++row) rows.push_back(RowText(screen, row));
  return rows;
}

int Find(const std::vector<std::string>& rows, const std::string& text) {
  auto found = std::find(rows.begin(), rows.end(), text);
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

int Count(const std::vector<std::string>& rows, const std::string& text) {
  return static_cast<int>(std::count(rows.begin(), rows.end(), text));
}

int Colour(const TextScreen& screen, int row, int column) {
  return screen.cells[row][column].attribute & 0x0F;
}
