// Temporary trees (temp_tree.h) for the tests built for Windows: a fresh directory in the
// system's temporary folder, named by its own path as a DOS path, read-only by attribute.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "support/temp_tree.h"
#include "windows/unit/death_test_child.h"

namespace fs = std::filesystem;

// A death test's child works in its parent's tree as the parent left it at the statement that is
// to end (as a forked child would), so in the child the tree is neither made afresh, changed nor
// removed. Named after the test and how many trees it made before, so the child finds its
// parent's.
TempTree::TempTree() {
  static TestCount trees;
  int made = 0;
  const std::string now = NextInTest(trees, &made);
  // The test's name hashed keeps the paths short enough to be typed as an 80-character answer.
  char name[32];
  std::snprintf(name, sizeof name, "dusk-%zx-%d", std::hash<std::string>{}(now), made);
  const fs::path tree = fs::temp_directory_path() / name;
  std::error_code ignored;
  if (!InDeathTestChild()) {
    fs::remove_all(tree, ignored);
    fs::create_directories(tree);
  }
  root = tree.string();
}

TempTree::TempTree(TempTree&& other) noexcept : root(std::move(other.root)) {
  other.root.clear();
}

TempTree::~TempTree() {
  if (root.empty() || InDeathTestChild()) return;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  fs::remove_all(root, ignored);
}

std::string TempTree::Path(const std::string& relative) const {
  return relative.empty() ? root : (fs::path(root) / fs::path(relative)).make_preferred().string();
}

std::string TempTree::DosPath(const std::string& relative) const {
  return DosPathOf(Path(relative));
}

void TempTree::MakeDirectory(const std::string& relative) const {
  if (!InDeathTestChild()) fs::create_directories(Path(relative));
}

void TempTree::WriteFile(const std::string& relative, const std::string& bytes) const {
  if (!InDeathTestChild()) WriteFileBytes(Path(relative), bytes);
}

std::string TempTree::ReadFile(const std::string& relative) const {
  return FileBytes(Path(relative));
}

bool TempTree::Exists(const std::string& relative) const {
  return PathExists(Path(relative));
}

// Without write permission the file gets the read-only attribute.
void TempTree::SetReadOnly(const std::string& relative) const {
  if (InDeathTestChild()) return;
  fs::permissions(Path(relative),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// Windows starts a file by its name, not by a mode bit: nothing to do.
void TempTree::SetExecutable(const std::string&) const {}

// The host path is a DOS path already.
std::string DosPathOf(const std::string& hostPath) {
  return fs::path(hostPath).make_preferred().string();
}

bool PathExists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}
