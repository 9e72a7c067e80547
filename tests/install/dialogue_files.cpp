/*
 * Builds the host directory that the dialogue scenarios start from, and reads back what a run left
 * in the files and on the screen.
 */
#include "dialogue_files.h"

#include <algorithm>

#include "recording_archive.h"
#include "support/scripted_console.h"

void PrepareHost(const TempTree& tree, const std::string& host) {
  tree.MakeDirectory(host);
  tree.WriteFile(host + "/3RDPARTY.DAT", kOtherModules);
  tree.WriteFile(host + "/DUSKINST.EXE", kInstallerBytes);
  tree.WriteFile(host + "/DUSKZIP.EXE", RecordingArchive());
  tree.SetExecutable(host + "/DUSKZIP.EXE");
}

std::string ArchiveRecord(const TempTree& tree, const std::string& directory) {
  const std::string record = directory + "/ZIPRAN.TXT";
  return tree.Exists(record) ? tree.ReadFile(record) : "";
}

int Count(const std::vector<std::string>& rows, const std::string& text) {
  return static_cast<int>(std::count(rows.begin(), rows.end(), text));
}

int Colour(const TextScreen& screen, int row, int column) {
  // The low four bits hold the foreground; the mask drops the rest, so an attribute of 0x1F reads
  // as 15.
  return screen.cells[row][column].attribute & 0x0F;
}
