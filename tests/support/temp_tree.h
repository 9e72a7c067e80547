// Temporary directory trees on the host and byte-for-byte looks at real files, for every test
// that works on them. A step that fails throws std::runtime_error, so the test stops there.
#pragma once

#include <set>
#include <string>

// A fresh directory under /tmp, removed with everything in it (read-only parts too) when the
// tree goes.
struct TempTree {
  std::string root;  // the tree's host path, links resolved; "" once moved from

  TempTree();
  TempTree(TempTree&& other) noexcept;
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  ~TempTree();

  // The host path of `relative` inside the tree ("" is the tree itself).
  std::string Path(const std::string& relative = "") const;
  // The same place as a DOS path on drive C:, which is the host's root "/".
  std::string DosPath(const std::string& relative = "") const;

  void MakeDirectory(const std::string& relative) const;  // missing parents too
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void SetReadOnly(const std::string& relative) const;
  void SetExecutable(const std::string& relative) const;
};

// How an operator types a host path: drive C: is "/", so /tmp/x/LORD is C:\tmp\x\LORD.
std::string DosPathOf(const std::string& hostPath);
// The file's bytes; a file that cannot be read gives a text saying so, which no test expects.
std::string FileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// True also for a link that leads nowhere.
bool PathExists(const std::string& path);
std::set<std::string> NamesIn(const std::string& directory);
