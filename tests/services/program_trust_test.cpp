// Which programs the layer starts: none that an account but its owner may change, and, for root,
// none on a file system whose owners say nothing of who wrote a directory.
#include "platform/posix/program_trust.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_tree.h"

namespace {

TEST(ProgramTrust, FileSystemsThatKeepNoOwnersAreToldByTheirType) {
  const struct {
    long type;
    OwnerKeeping keeping;
  } cases[] = {
      {0xef53, OwnerKeeping::kKept},           // ext4
      {0x58465342, OwnerKeeping::kKept},       // xfs
      {0x01021994, OwnerKeeping::kKept},       // tmpfs
      {0x6969, OwnerKeeping::kKept},           // NFS: the server's owners are real accounts
      {0x4d44, OwnerKeeping::kMadeUp},         // msdos, vfat
      {0x2011bab0, OwnerKeeping::kMadeUp},     // exfat
      {0x7366746e, OwnerKeeping::kMadeUp},     // ntfs3
      {0x65735546, OwnerKeeping::kUnvouched},  // FUSE, fuseblk
      {0xff534d42, OwnerKeeping::kUnvouched},  // CIFS
      {0xfe534d42, OwnerKeeping::kUnvouched},  // SMB2
  };
  for (const auto& c : cases) EXPECT_EQ(OwnerKeepingOf(c.type), c.keeping) << std::hex << c.type;
}

TEST(ProgramTrust, ADirectoryWithoutRealOwnersMayBeAnyonesWhereOthersMayWrite) {
  const struct {
    OwnerKeeping keeping;
    mode_t mode;
    bool anyone;
  } cases[] = {
      // Where owners are kept, the trust rule judges the owners themselves.
      {OwnerKeeping::kKept, 0777, false},     {OwnerKeeping::kMadeUp, 0755, false},
      {OwnerKeeping::kMadeUp, 0700, false},   {OwnerKeeping::kMadeUp, 0775, true},
      {OwnerKeeping::kMadeUp, 0757, true},    {OwnerKeeping::kMadeUp, 01777, true},
      {OwnerKeeping::kUnvouched, 0700, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrittenByAnyone(c.keeping, c.mode), c.anyone)
        << static_cast<int>(c.keeping) << " " << std::oct << c.mode;
}

// A program another account may write is refused, whoever runs it; one only its owner may write
// is not, on a file system that keeps owners.
TEST(ProgramTrust, AProgramOthersMayChangeIsRefused) {
  TempTree tree;
  tree.WriteFile("PROGRAM", "#!/bin/sh\n");
  const int directory = open(tree.root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  const struct {
    mode_t mode;
    ProgramRefusal refusal;
  } cases[] = {{0755, ProgramRefusal::kNone},
               {0700, ProgramRefusal::kNone},
               {0775, ProgramRefusal::kOthersMayChange},
               {0757, ProgramRefusal::kOthersMayChange},
               {0620, ProgramRefusal::kOthersMayChange}};
  for (const auto& c : cases) {
    ASSERT_EQ(chmod(tree.Path("PROGRAM").c_str(), c.mode), 0);
    struct stat status;
    ASSERT_EQ(stat(tree.Path("PROGRAM").c_str(), &status), 0);
    EXPECT_EQ(RefusalOf(directory, status), c.refusal) << std::oct << c.mode;
  }
  close(directory);
}

}  // namespace
