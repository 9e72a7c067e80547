// A fresh temporary directory for each disk test, mapped as drive D: and made current.
#include "disk/disk_tree.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/disk_services.h"
#include "platform/posix/test_hooks.h"

namespace {

// Callback for nftw. remove() takes both files and empty directories; a result other than 0 stops
// the walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

}  // namespace

void DiskTest::SetUp() {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/disk_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  char resolved[PATH_MAX];
  // Resolves symbolic links, so that `root` compares equal to what getcwd reports inside the tree.
  ASSERT_NE(realpath(pattern, resolved), nullptr);
  root = resolved;
  // Drops mappings left from before; D: must then be mapped before it can be made current.
  ResetDrivesForTest();
  MapDriveForTest('D', root.c_str());
  ASSERT_EQ(ChangeDirectory(TextOf("D:")), 0);
}

void DiskTest::TearDown() {
  // Leaves the tree first, so that the process doesn't stay in a directory that is about to
  // vanish.
  ASSERT_EQ(chdir("/"), 0);
  // FTW_DEPTH visits a directory after its contents, when it is empty and can be removed. FTW_PHYS
  // doesn't follow symbolic links, so their targets outside the tree stay.
  nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  ResetDrivesForTest();
}

std::string DiskTest::Host(const std::string& relative) const {
  return relative.empty() ? root : root + "/" + relative;
}

void DiskTest::MakeHostDirectory(const std::string& relative) const {
  ASSERT_EQ(mkdir(Host(relative).c_str(), 0777), 0) << relative;
}

void DiskTest::WriteHostFile(const std::string& relative, const std::string& bytes) const {
  std::ofstream file(Host(relative), std::ios::binary);
  file << bytes;
  ASSERT_TRUE(file.good()) << relative;
}

// A file that can't be opened also reads as "", so use HostExists to tell it from an empty one.
std::string DiskTest::ReadHostFile(const std::string& relative) const {
  std::ifstream file(Host(relative), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// lstat looks at a link itself, so a dangling symbolic link counts as existing.
bool DiskTest::HostExists(const std::string& relative) const {
  struct stat status;
  return lstat(Host(relative).c_str(), &status) == 0;
}

void DiskTest::SetReadOnly(const std::string& relative) const {
  ASSERT_EQ(chmod(Host(relative).c_str(), 0444), 0) << relative;
}

void DiskTest::WriteHostScript(const std::string& relative, const std::string& body) const {
  WriteHostFile(relative, "#!/bin/sh\n" + body + "\n");
  ASSERT_EQ(chmod(Host(relative).c_str(), 0755), 0) << relative;
}

std::string WorkingDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}
