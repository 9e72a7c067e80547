#include "e2e/host_tree.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

HostTree::HostTree() {
  char pattern[] = "/tmp/e2eXXXXXX";
  if (mkdtemp(pattern) != nullptr) root = pattern;
}

HostTree::~HostTree() {
  std::error_code ignored;
  if (!root.empty()) fs::remove_all(root, ignored);
}

std::string MakeHostDirectory(const HostTree& tree, bool withHostList) {
  const fs::path host = fs::path(tree.root) / "LORD";
  fs::create_directory(host);
  const fs::path fixtures = fs::path(E2E_FIXTURES) / "host";
  fs::copy_file(fixtures / "DUSKZIP.EXE", host / "DUSKZIP.EXE");
  fs::permissions(host / "DUSKZIP.EXE", fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
  fs::copy_file(fixtures / "DUSKINST.EXE", host / "DUSKINST.EXE");
  if (withHostList) fs::copy_file(fixtures / "3RDPARTY.DAT", host / "3RDPARTY.DAT");
  return host.string();
}

std::string DosPathOf(const std::string& hostPath) {
  std::string dos = "C:" + hostPath;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string FixtureBytes(const std::string& name) {
  return FileBytes((fs::path(E2E_FIXTURES) / name).string());
}

std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(directory, ignored))
    names.insert(entry.path().filename().string());
  return names;
}
