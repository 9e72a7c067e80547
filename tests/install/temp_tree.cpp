/*
 * Builds a real directory tree under the system's temporary directory, which the destructor
 * removes with everything in it. Each method takes a name relative to the root, turns it into a
 * full path through Path and works directly on the file system. Failures to create, write or
 * change a mode throw, while a failed read comes back as text and so shows up in a test's
 * comparison.
 */
#include "temp_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempTree::TempTree() {
  std::string pattern = std::filesystem::temp_directory_path() / "installtree.XXXXXX";
  // mkdtemp replaces the X's in the string itself, so `pattern` holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = std::filesystem::canonical(pattern);
}

TempTree::~TempTree() {
  std::error_code ignored;
  // A directory without write permission would keep its entries from being removed, so modes are
  // opened up first.
  for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
    chmod(entry.path().c_str(), entry.is_directory() ? 0700 : 0600);
  std::filesystem::remove_all(root_, ignored);
}

std::string TempTree::Path(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "/" + relative;
}

std::string TempTree::DosPath(const std::string& relative) const {
  std::string path = "C:" + Path(relative);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

void TempTree::MakeDirectory(const std::string& relative) const {
  std::filesystem::create_directories(Path(relative));
}

void TempTree::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Path(relative));
}

std::string TempTree::ReadFile(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  if (!in) return "<cannot read " + relative + ">";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempTree::Exists(const std::string& relative) const {
  // symlink_status looks at the link itself, so a link whose target is missing still counts as
  // existing.
  return std::filesystem::exists(std::filesystem::symlink_status(Path(relative)));
}

void TempTree::SetReadOnly(const std::string& relative) const {
  if (chmod(Path(relative).c_str(), 0444) != 0) throw std::runtime_error("chmod failed");
}
