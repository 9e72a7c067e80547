/*
 * Lays the fixtures out as a host tree on disk and reads trees back as maps, so a test can compare
 * what a run left with what it expects.
 */
#include "e2e/host_tree.h"

#include <filesystem>

#include "support/archive_maker.h"

namespace fs = std::filesystem;

std::string MakeHostDirectory(const TempTree& tree, bool withHostList) {
  tree.MakeDirectory("LORD");
  const fs::path host = tree.Path("LORD");
  const fs::path fixtures = fs::path(E2E_FIXTURES) / "host";
  // Without copy options an existing target makes copy_file throw, so this works once per tree.
  fs::copy_file(fixtures / "DUSKZIP.EXE", host / "DUSKZIP.EXE");
  tree.SetExecutable("LORD/DUSKZIP.EXE");
  fs::copy_file(fixtures / "DUSKINST.EXE", host / "DUSKINST.EXE");
  if (withHostList) fs::copy_file(fixtures / "3RDPARTY.DAT", host / "3RDPARTY.DAT");
  return host.string();
}

void DeliverRealArchive(const TempTree& tree) {
  tree.MakeDirectory("module/DATA");
  tree.WriteFile("module/DUSKFANG.EXE", "the module's program");
  tree.WriteFile("module/DUSKFANG.DOC", "how to play\r\n");
  tree.WriteFile("module/DATA/MONSTERS.DAT", std::string(3000, 'm'));
  MakeSelfUnpackingArchive(tree.Path("module"), tree.Path("LORD/DUSKZIP.EXE"));
  // The staging directory goes, so that only the archive made from it stays in the tree.
  fs::remove_all(tree.Path("module"));
}

std::string FixtureBytes(const std::string& name) {
  return FileBytes((fs::path(E2E_FIXTURES) / name).string());
}

std::map<std::string, std::string> TreeBelow(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    // is_directory follows links but the iterator does not descend through them: a link to a
    // directory is recorded as "/" without its contents.
    tree[name] = entry.is_directory() ? "/" : FileBytes(entry.path().string());
  }
  return tree;
}
