// Changing drive and directory on this machine: what the contract's cases (tests/contract) leave
// to the host, its drive C: on "/", names that differ only in case, links, the descriptors it
// holds and the directories above the start.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "services/disk_tree.h"
#include "support/descriptors_taken.h"
#include "support/dos_code_output.h"
#include "support/drive_mapping.h"

namespace {

using ChangeDirectoryTest = DiskTest;

TEST_F(ChangeDirectoryTest, DriveLetterAloneReturnsToThatDrivesDirectory) {
  tree.MakeDirectory("A");
  ASSERT_EQ(ChangeDirectory(TextOf("D:\\A")), kSuccess);
  ASSERT_EQ(ChangeDirectory(AsText("C:" + tree.root)), kSuccess);
  ASSERT_EQ(ChangeDirectory(TextOf("c:\\")), kSuccess);
  EXPECT_EQ(WorkingDirectory(), "/");
  EXPECT_EQ(ChangeDirectory(TextOf("d:")), kSuccess);
  EXPECT_EQ(WorkingDirectory(), tree.Path("A"));
  EXPECT_EQ(ChangeDirectory(TextOf("C:")), kSuccess);
  EXPECT_EQ(WorkingDirectory(), "/");
}

// Where names differ only in case, as a case-sensitive host allows, an exact match counts first.
TEST_F(ChangeDirectoryTest, NamesMatchWithoutRegardToCaseExactFirst) {
  tree.MakeDirectory("abc");
  tree.MakeDirectory("ABC");
  struct Case {
    const char* path;
    const char* reached;
  } cases[] = {
      {"abc", "abc"},
      {"D:\\ABC", "ABC"},
      {"Abc", "ABC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangeDirectory(AsText(c.path)), kSuccess) << c.path;
    EXPECT_EQ(WorkingDirectory(), tree.Path(c.reached)) << c.path;
    ASSERT_EQ(ChangeDirectory(TextOf("D:\\")), kSuccess);
  }
}

// A code page 437 letter matches its capital as DOS upper-cases it: "LÖRD" typed finds "Lörd".
TEST_F(ChangeDirectoryTest, AccentedLettersMatchTheirCapitals) {
  tree.MakeDirectory("L\u00f6rd");
  EXPECT_EQ(ChangeDirectory(AsText("L\x99RD")), kSuccess);
  EXPECT_EQ(WorkingDirectory(), tree.Path("L\u00f6rd"));
}

// A link to a directory is entered only when root, the user running the program or the owner of
// the directory holding it owns it, as the kernel's protected_symlinks rule decides: another
// account may have planted it. (The ordinary account's view: HostileAccount tests.)
TEST_F(ChangeDirectoryTest, LinksAreEnteredOnlyWhenATrustedAccountOwnsThem) {
  constexpr uid_t kOtherAccount = 65534;
  const bool root = geteuid() == 0;
  tree.MakeDirectory("REAL/SUB");
  tree.MakeDirectory("OTHER");
  tree.WriteFile("FILE.TXT", "x");
  auto plant = [&](const std::string& name, const std::string& target, bool foreign) {
    ASSERT_EQ(symlink(target.c_str(), tree.Path(name).c_str()), 0) << name;
    if (foreign) {
      ASSERT_EQ(lchown(tree.Path(name).c_str(), kOtherAccount, kOtherAccount), 0) << name;
    }
  };
  plant("MINE", "REAL", false);
  plant("ABSOLUTE", tree.Path("REAL"), false);
  plant("CHAIN", "MINE", false);
  plant("REAL/UP", "../OTHER", false);
  plant("LOOP1", "LOOP2", false);
  plant("LOOP2", "./LOOP1", false);
  plant("TOFILE", "FILE.TXT", false);
  plant("DANGLING", "NOWHERE", false);
  // LONGn is n + 1 links before REAL: 40 are followed, the 41st is one too many.
  plant("LONG0", "REAL", false);
  for (int n = 1; n <= 40; ++n)
    plant("LONG" + std::to_string(n), "LONG" + std::to_string(n - 1), false);
  if (root) {
    plant("FOREIGN", "REAL", true);
    plant("VIAFOREIGN", "FOREIGN/SUB", false);
  } else {
    std::cout << "skipped, needs root: links owned by another account\n";
  }
  struct Case {
    const char* path;
    const char* reached;  // nullptr: 3, and the working directory stays
    bool needsRoot;
  } cases[] = {
      {"MINE", "REAL", false},
      {"mine\\sub", "REAL/SUB", false},
      {"D:\\ABSOLUTE\\SUB", "REAL/SUB", false},
      {"CHAIN", "REAL", false},
      {"REAL\\UP", "OTHER", false},
      {"LONG39", "REAL", false},
      {"LONG40", nullptr, false},
      {"LOOP1", nullptr, false},
      {"TOFILE", nullptr, false},
      {"DANGLING", nullptr, false},
      {"FOREIGN", nullptr, true},
      {"FOREIGN\\SUB", nullptr, true},
      {"VIAFOREIGN", nullptr, true},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && !root) continue;
    EXPECT_EQ(ChangeDirectory(AsText(c.path)), c.reached != nullptr ? kSuccess : kPathNotFound)
        << c.path;
    EXPECT_EQ(WorkingDirectory(), tree.Path(c.reached != nullptr ? c.reached : "")) << c.path;
    ASSERT_EQ(ChangeDirectory(TextOf("D:\\")), kSuccess);
  }
  // Every walk on a path goes by the same rule.
  EXPECT_EQ(MakeDirectory(TextOf("CHAIN\\NEW")), kSuccess);
  EXPECT_TRUE(tree.Exists("REAL/NEW"));
  if (root) {
    EXPECT_EQ(MakeDirectory(TextOf("FOREIGN\\NEWER")), kPathNotFound);
    EXPECT_FALSE(tree.Exists("REAL/NEWER"));
  }
}

// ".." removes the last name entered, as DOS keeps the current directory: a link's target, a
// rename or a link anywhere on the way does not change where it leads.
TEST_F(ChangeDirectoryTest, ParentStepsBackAlongTheNamesEntered) {
  TempTree outside;
  outside.MakeDirectory("TARGET/SUB");
  tree.MakeDirectory("HOST/A/B");
  ASSERT_EQ(symlink(outside.Path("TARGET").c_str(), tree.Path("HOST/BBS").c_str()), 0);
  struct Case {
    std::vector<const char*> steps;  // each must change
    const char* last;
    const char* reached;  // in the tree; nullptr: outside's TARGET
  } cases[] = {
      {{"HOST\\BBS\\SUB"}, "..", nullptr},
      {{"HOST\\BBS\\SUB"}, "..\\..", "HOST"},
      {{"HOST\\BBS"}, "..", "HOST"},
      {{"HOST", "BBS", "SUB"}, "..\\..\\A", "HOST/A"},
      {{"HOST\\BBS", "SUB", ".."}, "..", "HOST"},
      {{"HOST\\BBS", "..\\BBS\\SUB"}, "..\\..", "HOST"},
      {{"HOST\\BBS\\SUB", "\\HOST"}, "..", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    for (const char* step : c.steps) ASSERT_EQ(ChangeDirectory(AsText(step)), kSuccess) << step;
    EXPECT_EQ(ChangeDirectory(AsText(c.last)), kSuccess);
    EXPECT_EQ(WorkingDirectory(),
              c.reached != nullptr ? tree.Path(c.reached) : outside.Path("TARGET"));
    ASSERT_EQ(ChangeDirectory(TextOf("D:\\")), kSuccess);
  }

  // Other calls take ".." the same way.
  ASSERT_EQ(ChangeDirectory(TextOf("HOST\\BBS")), kSuccess);
  EXPECT_EQ(MakeDirectory(TextOf("..\\MADE")), kSuccess);
  EXPECT_TRUE(tree.Exists("HOST/MADE"));

  // A failed change leaves the way back as it was.
  ASSERT_EQ(ChangeDirectory(TextOf("SUB")), kSuccess);
  EXPECT_EQ(ChangeDirectory(TextOf("..\\NOSUCH")), kPathNotFound);
  EXPECT_EQ(ChangeDirectory(TextOf("D:NOSUCH")), kPathNotFound);
  EXPECT_EQ(ChangeDirectory(TextOf("..\\..")), kSuccess);
  EXPECT_EQ(WorkingDirectory(), tree.Path("HOST"));

  // Renamed away and replaced by a link meanwhile, the way back is still the way in.
  ASSERT_EQ(ChangeDirectory(TextOf("D:\\HOST\\A\\B")), kSuccess);
  ASSERT_EQ(rename(tree.Path("HOST/A").c_str(), outside.Path("A").c_str()), 0);
  ASSERT_EQ(symlink(outside.root.c_str(), tree.Path("HOST/A").c_str()), 0);
  EXPECT_EQ(ChangeDirectory(TextOf("..")), kSuccess);
  EXPECT_EQ(WorkingDirectory(), outside.Path("A"));
  EXPECT_EQ(ChangeDirectory(TextOf("..")), kSuccess);
  EXPECT_EQ(WorkingDirectory(), tree.Path("HOST"));
}

// What leaves the chain is closed, whether a change succeeds or fails.
TEST_F(ChangeDirectoryTest, DescriptorsHeldStayBounded) {
  TempTree outside;
  outside.MakeDirectory("TARGET/SUB");
  tree.MakeDirectory("HOST");
  ASSERT_EQ(symlink(outside.Path("TARGET").c_str(), tree.Path("HOST/BBS").c_str()), 0);
  auto openDescriptors = [] {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      (void)entry;
      ++count;
    }
    return count;
  };
  const size_t before = openDescriptors();
  for (int round = 0; round < 50; ++round) {
    ASSERT_EQ(ChangeDirectory(TextOf("HOST\\BBS\\SUB")), kSuccess);
    ASSERT_EQ(ChangeDirectory(TextOf("..\\..\\BBS")), kSuccess);
    ASSERT_EQ(ChangeDirectory(TextOf("SUB\\NOSUCH")), kPathNotFound);
    ASSERT_EQ(ChangeDirectory(TextOf("D:\\..")), kPathNotFound);
    ASSERT_EQ(MakeDirectory(TextOf("..\\BBS\\SUB")), kAccessDenied);
    ASSERT_EQ(ChangeDirectory(TextOf("\\")), kSuccess);
  }
  EXPECT_EQ(openDescriptors(), before);
}

// A host out of descriptors cannot walk into a directory that is there: too many open files (4),
// not a missing path.
TEST_F(ChangeDirectoryTest, OutOfDescriptorsIsTooManyOpenFilesNotAMissingPath) {
  tree.MakeDirectory("HOST/SUB");
  DosCode code = kSuccess;
  {
    DescriptorsTaken taken(0);
    code = ChangeDirectory(TextOf("HOST\\SUB"));
  }
  EXPECT_EQ(code, kTooManyOpenFiles);
  EXPECT_EQ(ChangeDirectory(TextOf("HOST\\SUB")), kSuccess);
}

// Above the directory the program started in, whose ancestry it never walked, ".." is the host's
// parent, up to the root, where it is 3.
TEST_F(ChangeDirectoryTest, ParentOfTheStartDirectoryIsItsHostParent) {
  tree.MakeDirectory("S1/S2/S3/S4");
  ASSERT_EQ(chdir(tree.Path("S1/S2/S3/S4").c_str()), 0);
  ResetDrivesForTest();
  ASSERT_EQ(ChangeDirectory(TextOf("..")), kSuccess);
  EXPECT_EQ(WorkingDirectory(), tree.Path("S1/S2/S3"));
  ASSERT_EQ(ChangeDirectory(TextOf("..\\..\\S2\\S3\\S4")), kSuccess);
  EXPECT_EQ(WorkingDirectory(), tree.Path("S1/S2/S3/S4"));
  ASSERT_EQ(ChangeDirectory(TextOf("..\\..\\..")), kSuccess);
  EXPECT_EQ(WorkingDirectory(), tree.Path("S1"));
  size_t depth = 0;
  for (char c : tree.Path("S1"))
    if (c == '/') ++depth;
  for (size_t up = 0; up < depth; ++up) ASSERT_EQ(ChangeDirectory(TextOf("..")), kSuccess) << up;
  EXPECT_EQ(WorkingDirectory(), "/");
  EXPECT_EQ(ChangeDirectory(TextOf("..")), kPathNotFound);
  EXPECT_EQ(WorkingDirectory(), "/");
}

}  // namespace
