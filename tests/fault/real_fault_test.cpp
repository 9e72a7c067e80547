// Faults of the real file system, without the switch: a full disk, a read-only list and a
// directory in the way of the temporary list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host_fixture.h"
#include "install/new_installation.h"
#include "install/uninstall.h"
#include "support/run_error_output.h"
#include "support/small_file_system.h"

namespace {

struct RealFault {
  const char* what;
  void (*prepare)(const TempTree& host);
  int code;
  const char* location;  // of the check the job stops at
  bool onSmallDisk;      // LORD moved onto a disk with room for one page more
};

// A page is room for the configuration file but not for the new list.
constexpr size_t kPage = 4096;

std::unique_ptr<SmallFileSystem> MoveOntoSmallDisk(const TempTree& host) {
  namespace fs = std::filesystem;
  fs::rename(host.Path("LORD"), host.Path("LORD.OLD"));
  host.MakeDirectory("LORD");
  auto disk = std::make_unique<SmallFileSystem>(host.Path("LORD"));
  if (!disk->mounted) return disk;
  for (const auto& entry : fs::directory_iterator(host.Path("LORD.OLD")))
    fs::copy_file(entry.path(), fs::path(host.Path("LORD")) / entry.path().filename());
  fs::remove_all(host.Path("LORD.OLD"));
  disk->Fill(kPage);
  return disk;
}

// The names in the host directory that hold the new list while it is written, "" when none.
std::string TemporariesIn(const TempTree& host) {
  std::string names;
  for (const std::string& name : NamesIn(host.Path("LORD")))
    if (name.find("3RDPARTY.TMP") != std::string::npos) names += name + " ";
  return names;
}

void Nothing(const TempTree&) {}

void ReadOnlyList(const TempTree& host) {
  host.SetReadOnly("LORD/3RDPARTY.DAT");
}

void DirectoryAsTemporary(const TempTree& host) {
  host.MakeDirectory("LORD/3RDPARTY.TMP");
}

const RealFault kFaults[] = {
    {"3RDPARTY.TMP fills the disk", Nothing, 101, "0004:0003", true},
    {"3RDPARTY.DAT is read-only", ReadOnlyList, 5, "0004:000D", false},
    {"a directory is named 3RDPARTY.TMP", DirectoryAsTemporary, 5, "0004:0002", false},
};

TEST(RealFaultTest, EachJobStopsWithTheFaultsCodeAndKeepsTheList) {
  const std::string list = GeneratedList(70 * 1024);  // more than one block of the layer
  for (const RealFault& fault : kFaults) {
    for (bool installing : {true, false}) {
      SCOPED_TRACE(std::string(fault.what) + (installing ? ", installing" : ", uninstalling"));
      const TempTree host = MakeHost(list);
      fault.prepare(host);
      std::unique_ptr<SmallFileSystem> disk;
      if (fault.onSmallDisk && !(disk = MoveOntoSmallDisk(host))->mounted) {
        std::cout << "skipped, no tmpfs mount here: " << fault.what << "\n";
        continue;
      }
      const JobStart start = StartOf(host, !installing);
      DialogueResult result =
          RunDialogue(start.directory, start.keys, installing ? NewInstallation : Uninstall);
      EXPECT_EQ(result.exitStatus, fault.code);
      EXPECT_TRUE(IsRunErrorReport(result.standardOutput, fault.code, fault.location))
          << result.standardOutput;
      EXPECT_EQ(host.ReadFile("LORD/3RDPARTY.DAT"), list);
      // A rewrite stopped by a full disk takes its temporary away: the disk is not left full.
      if (fault.onSmallDisk) {
        EXPECT_EQ(TemporariesIn(host), "");
      }
    }
  }
}

}  // namespace
