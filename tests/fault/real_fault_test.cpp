// Faults of the real file system, without the switch: a full disk, a read-only list and a
// directory in the way of the temporary list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host_fixture.h"
#include "install/new_installation.h"
#include "install/uninstall.h"

namespace {

void Install() {
  NewInstallation();
}
void RemoveEntry() {
  Uninstall();
}

struct RealFault {
  const char* what;
  void (*prepare)(const HostFixture& host);
  int code;
};

void TemporaryOnFullDevice(const HostFixture& host) {
  ASSERT_EQ(symlink("/dev/full", host.Path("LORD/3RDPARTY.TMP").c_str()), 0);
}

void ReadOnlyList(const HostFixture& host) {
  ASSERT_EQ(chmod(host.Path("LORD/3RDPARTY.DAT").c_str(), 0444), 0);
}

void DirectoryAsTemporary(const HostFixture& host) {
  std::filesystem::create_directory(host.Path("LORD/3RDPARTY.TMP"));
}

const RealFault kFaults[] = {
    {"3RDPARTY.TMP lands on a full disk", TemporaryOnFullDevice, 101},
    {"3RDPARTY.DAT is read-only", ReadOnlyList, 5},
    {"a directory is named 3RDPARTY.TMP", DirectoryAsTemporary, 5},
};

TEST(RealFaultTest, EachJobStopsWithTheFaultsCodeAndKeepsTheList) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string list = GeneratedList(70 * 1024);  // more than one block of the layer
  for (const RealFault& fault : kFaults) {
    for (bool installing : {true, false}) {
      SCOPED_TRACE(std::string(fault.what) + (installing ? ", installing" : ", uninstalling"));
      HostFixture host = MakeHost(list);
      fault.prepare(host);
      std::string start = host.root;
      KeyScript keys = InstallationKeys(host.DosPath("LORD"));
      if (!installing) {
        std::filesystem::create_directory(host.Path("LORD/DUSKFANG"));
        start = host.Path("LORD/DUSKFANG");
        keys = Keys("x");
      }
      DialogueResult result = RunDialogue(start, keys, installing ? Install : RemoveEntry);
      EXPECT_EQ(result.exitStatus, fault.code);
      EXPECT_TRUE(IsRunErrorReport(result.standardOutput, fault.code)) << result.standardOutput;
      EXPECT_EQ(ReadWhole(host.Path("LORD/3RDPARTY.DAT")), list);
      RemoveHost(host);
    }
  }
}

}  // namespace
