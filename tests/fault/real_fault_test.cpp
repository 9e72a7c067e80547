// Faults of the real file system, without the switch: a full disk, a read-only list and a
// directory in the way of the temporary list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host_fixture.h"
#include "install/new_installation.h"
#include "install/uninstall.h"
#include "support/run_error_report.h"

namespace {

struct RealFault {
  const char* what;
  void (*prepare)(const TempTree& host);
  int code;
};

void TemporaryOnFullDevice(const TempTree& host) {
  ASSERT_EQ(symlink("/dev/full", host.Path("LORD/3RDPARTY.TMP").c_str()), 0);
}

void ReadOnlyList(const TempTree& host) {
  host.SetReadOnly("LORD/3RDPARTY.DAT");
}

void DirectoryAsTemporary(const TempTree& host) {
  host.MakeDirectory("LORD/3RDPARTY.TMP");
}

const RealFault kFaults[] = {
    {"3RDPARTY.TMP lands on a full disk", TemporaryOnFullDevice, 101},
    {"3RDPARTY.DAT is read-only", ReadOnlyList, 5},
    {"a directory is named 3RDPARTY.TMP", DirectoryAsTemporary, 5},
};

TEST(RealFaultTest, EachJobStopsWithTheFaultsCodeAndKeepsTheList) {
  if (!PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string list = GeneratedList(70 * 1024);  // more than one block of the layer
  for (const RealFault& fault : kFaults) {
    for (bool installing : {true, false}) {
      SCOPED_TRACE(std::string(fault.what) + (installing ? ", installing" : ", uninstalling"));
      const TempTree host = MakeHost(list);
      fault.prepare(host);
      const JobStart start = StartOf(host, !installing);
      DialogueResult result =
          RunDialogue(start.directory, start.keys, installing ? NewInstallation : Uninstall);
      EXPECT_EQ(result.exitStatus, fault.code);
      EXPECT_TRUE(IsRunErrorReport(result.standardOutput, fault.code)) << result.standardOutput;
      EXPECT_EQ(host.ReadFile("LORD/3RDPARTY.DAT"), list);
    }
  }
}

}  // namespace
