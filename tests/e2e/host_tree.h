// Temporary host trees built from the fixtures, and byte-level looks at what the installer left.
#pragma once

#include <set>
#include <string>

// A fresh directory under /tmp, removed with everything in it when the tree goes.
struct HostTree {
  std::string root;  // e.g. /tmp/e2eAb12Cd
  HostTree();
  HostTree(const HostTree&) = delete;
  HostTree& operator=(const HostTree&) = delete;
  ~HostTree();
};

// The host directory root/LORD holding the delivered files and, when asked, the host list.
std::string MakeHostDirectory(const HostTree& tree, bool withHostList);

// How an operator types a host directory: drive C: is "/", so /tmp/x/LORD is C:\tmp\x\LORD.
std::string DosPathOf(const std::string& hostPath);

std::string FileBytes(const std::string& path);
std::string FixtureBytes(const std::string& name);  // e.g. "after_install/DUSKFANG.CFG"
std::set<std::string> NamesIn(const std::string& directory);
