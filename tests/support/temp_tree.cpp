/*
 * Makes, fills and removes a scratch directory tree on a POSIX host. The constructor creates the
 * directory and keeps its resolved path in root, from which Path derives the name each file
 * operation acts on. An empty root marks a tree that was moved from, and its destructor then
 * touches nothing.
 */
#include "support/temp_tree.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void ChangeMode(const std::string& path, mode_t mode) {
  if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot change the mode of " + path);
}

// Gives every directory and file of the tree back to its owner, so that all of it can go; links
// are passed over, as a change would reach what they lead to.
void MakeRemovable(const std::string& root) {
  std::error_code ignored;
  // The iteration below does not yield the root itself, and could not list it without read and
  // search permission.
  chmod(root.c_str(), 0700);
  for (const auto& entry : fs::recursive_directory_iterator(root, ignored)) {
    if (entry.is_symlink(ignored)) continue;
    // A directory's mode changes before the iterator steps into it, so a closed one opens in time.
    chmod(entry.path().c_str(), entry.is_directory(ignored) ? 0700 : 0600);
  }
}

}  // namespace

TempTree::TempTree() {
  // mkdtemp writes the unique name over the six X's, so this must be a writable array.
  char pattern[] = "/tmp/duskXXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  root = fs::canonical(pattern).string();
}

TempTree::TempTree(TempTree&& other) noexcept : root(std::move(other.root)) {
  // A moved-from string may still hold its text; left so, both destructors would remove the same
  // tree.
  other.root.clear();
}

TempTree::~TempTree() {
  if (root.empty()) return;
  MakeRemovable(root);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

std::string TempTree::Path(const std::string& relative) const {
  return relative.empty() ? root : root + "/" + relative;
}

std::string TempTree::DosPath(const std::string& relative) const {
  return DosPathOf(Path(relative));
}

void TempTree::MakeDirectory(const std::string& relative) const {
  fs::create_directories(Path(relative));
}

void TempTree::WriteFile(const std::string& relative, const std::string& bytes) const {
  WriteFileBytes(Path(relative), bytes);
}

std::string TempTree::ReadFile(const std::string& relative) const {
  return FileBytes(Path(relative));
}

bool TempTree::Exists(const std::string& relative) const {
  return PathExists(Path(relative));
}

void TempTree::SetReadOnly(const std::string& relative) const {
  ChangeMode(Path(relative), 0444);
}

void TempTree::SetExecutable(const std::string& relative) const {
  ChangeMode(Path(relative), 0755);
}

std::string DosPathOf(const std::string& hostPath) {
  std::string dos = "C:" + hostPath;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

bool PathExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}
