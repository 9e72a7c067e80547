// Byte-for-byte looks at real files (declared in temp_tree.h), the same on every host.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/temp_tree.h"

namespace fs = std::filesystem;

// An unreadable file gives a marker text instead of an exception, so a failed comparison shows the
// path.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<cannot read " + path + ">";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in an error state that write does not clear, so this check
  // catches it too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Lists one level only: subdirectories appear by name, without their contents.
std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}
