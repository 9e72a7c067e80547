// A temporary directory tree for the installation tests: real files, read and written byte for
// byte, removed with everything in it at the end.
#pragma once

#include <string>

#include "platform/bounded_text.h"

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The POSIX path of `relative` inside the tree ("" is the tree itself).
  std::string Path(const std::string& relative = "") const;
  // The same place as a DOS path on drive C:, which is the POSIX root.
  std::string DosPath(const std::string& relative = "") const;

  void MakeDirectory(const std::string& relative) const;
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  // The file's bytes; a file that cannot be read gives a text saying so, which no test expects.
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void SetReadOnly(const std::string& relative) const;

 private:
  std::string root_;
};

// A view of a std::string as the core's Text; the string must outlive it.
inline Text AsText(const std::string& bytes) {
  return Text{bytes.data(), static_cast<uint16_t>(bytes.size())};
}
