/*
 * Builds a LORD directory out of fixture files and reads fixtures back as bytes, both resolved
 * under E2E_FIXTURES.
 */
#include "e2e/host_tree.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string MakeHostDirectory(const TempTree& tree, bool withHostList) {
  tree.MakeDirectory("LORD");
  const fs::path host = tree.Path("LORD");
  const fs::path fixtures = fs::path(E2E_FIXTURES) / "host";
  // Without options copy_file throws on failure or an existing target, so a half-built tree ends
  // the test.
  fs::copy_file(fixtures / "DUSKZIP.EXE", host / "DUSKZIP.EXE");
  tree.SetExecutable("LORD/DUSKZIP.EXE");
  fs::copy_file(fixtures / "DUSKINST.EXE", host / "DUSKINST.EXE");
  if (withHostList) fs::copy_file(fixtures / "3RDPARTY.DAT", host / "3RDPARTY.DAT");
  return host.string();
}

std::string FixtureBytes(const std::string& name) {
  return FileBytes((fs::path(E2E_FIXTURES) / name).string());
}
