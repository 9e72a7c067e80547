// Changing drive and directory, making directories, deleting and renaming files.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/disk_services.h"
#include "services/disk_tree.h"
#include "support/drive_mapping.h"

namespace {

using ChangeDirectoryTest = DiskTest;

// The change into A comes first because at the root a call that reset the directory would look the
// same as one that did nothing.
TEST_F(ChangeDirectoryTest, EmptyPathChangesNothing) {
  tree.MakeDirectory("A");
  ASSERT_EQ(ChangeDirectory(TextOf("A")), 0);
  EXPECT_EQ(ChangeDirectory(TextOf("")), 0);
  EXPECT_EQ(WorkingDirectory(), tree.Path("A"));
}

// Each drive remembers its own directory. D: is left in A while C: is current, so "d:" must lead
// back to A and "C:" back to "/", where the rooted change had put it.
TEST_F(ChangeDirectoryTest, DriveLetterAloneReturnsToThatDrivesDirectory) {
  tree.MakeDirectory("A");
  ASSERT_EQ(ChangeDirectory(TextOf("D:\\A")), 0);
  // C: is the host's root, so a host path fits behind it. This takes C: away from its root, so
  // that the next change has somewhere to move from.
  ASSERT_EQ(ChangeDirectory(AsText("C:" + tree.root)), 0);
  ASSERT_EQ(ChangeDirectory(TextOf("c:\\")), 0);
  EXPECT_EQ(WorkingDirectory(), "/");
  EXPECT_EQ(ChangeDirectory(TextOf("d:")), 0);
  EXPECT_EQ(WorkingDirectory(), tree.Path("A"));
  EXPECT_EQ(ChangeDirectory(TextOf("C:")), 0);
  EXPECT_EQ(WorkingDirectory(), "/");
}

// 15 is the DOS code for an invalid drive. The drive is looked up before anything is changed, so
// both the current drive and its directory survive, whatever path follows the colon.
TEST_F(ChangeDirectoryTest, MissingDriveIs15AndChangesNothing) {
  tree.MakeDirectory("A");
  ASSERT_EQ(ChangeDirectory(TextOf("A")), 0);
  for (const char* path : {"Q:", "q:\\A", "Z:\\", "1:"}) {
    EXPECT_EQ(ChangeDirectory(AsText(path)), 15) << path;
    EXPECT_EQ(WorkingDirectory(), tree.Path("A")) << path;
  }
}

// The drive is switched before its path is walked. The failed walk therefore leaves D: current,
// still in the directory it had before, here its root.
TEST_F(ChangeDirectoryTest, MissingDirectoryIs3AndKeepsTheNewDriveCurrent) {
  ASSERT_EQ(ChangeDirectory(TextOf("C:\\")), 0);
  EXPECT_EQ(ChangeDirectory(TextOf("D:\\BBS\\LORD")), 3);
  EXPECT_EQ(WorkingDirectory(), tree.root);
  // A relative name now means drive D:.
  tree.MakeDirectory("X");
  EXPECT_EQ(ChangeDirectory(TextOf("X")), 0);
  EXPECT_EQ(WorkingDirectory(), tree.Path("X"));
}

// The parent of a root is an error and is not taken as the root itself: "\..\A" would otherwise
// reach A and give 0. From A, the first step of "..\.." works and the second fails, and the whole
// change is then dropped.
TEST_F(ChangeDirectoryTest, ParentOfARootIs3) {
  tree.MakeDirectory("A");
  ASSERT_EQ(ChangeDirectory(TextOf("A")), 0);
  for (const char* path : {"..\\..", "D:\\..", "\\..\\A", "D:..\\.."}) {
    EXPECT_EQ(ChangeDirectory(AsText(path)), 3) << path;
  }
  EXPECT_EQ(WorkingDirectory(), tree.Path("A"));
  EXPECT_EQ(ChangeDirectory(TextOf("..")), 0);
  EXPECT_EQ(WorkingDirectory(), tree.root);
}

// This needs a host file system that tells case apart, since abc and ABC must exist side by side.
// "abc" and "ABC" each reach their own directory; "Abc" is neither, and must settle on ABC.
TEST_F(ChangeDirectoryTest, NamesMatchWithoutRegardToCaseExactFirst) {
  tree.MakeDirectory("BbS");
  tree.MakeDirectory("BbS/Lord");
  tree.MakeDirectory("abc");
  tree.MakeDirectory("ABC");
  struct Case {
    const char* path;
    const char* reached;
  } cases[] = {
      {"\\bbs\\LORD", "BbS/Lord"},
      {"/BBS/lord/", "BbS/Lord"},
      {"abc", "abc"},
      {"D:\\ABC", "ABC"},
      {"Abc", "ABC"},
      {".\\bbs\\.\\lord\\..", "BbS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangeDirectory(AsText(c.path)), 0) << c.path;
    EXPECT_EQ(WorkingDirectory(), tree.Path(c.reached)) << c.path;
    // The next case may be a relative name, so each one has to start from the root.
    ASSERT_EQ(ChangeDirectory(TextOf("D:\\")), 0);
  }
}

// A file where a directory is needed gives 3, the same code as a missing name, whether it stands
// last or in the middle of the path.
TEST_F(ChangeDirectoryTest, FileOrMissingNameIs3) {
  tree.WriteFile("FILE.TXT", "x");
  for (const char* path : {"FILE.TXT", "FILE.TXT\\SUB", "NOSUCH", "NOSUCH\\..\\NOSUCH"}) {
    EXPECT_EQ(ChangeDirectory(AsText(path)), 3) << path;
    EXPECT_EQ(WorkingDirectory(), tree.root) << path;
  }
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
  // symlink does not look at its target, so LOOP1 can be planted before LOOP2 exists. A failed
  // ASSERT leaves only this lambda, not the test.
  auto plant = [&](const std::string& name, const std::string& target, bool foreign) {
    ASSERT_EQ(symlink(target.c_str(), tree.Path(name).c_str()), 0) << name;
    if (foreign) {
      // lchown changes the link and not REAL behind it, so a refusal can come only from who owns
      // the link.
      ASSERT_EQ(lchown(tree.Path(name).c_str(), kOtherAccount, kOtherAccount), 0) << name;
    }
  };
  plant("MINE", "REAL", false);
  plant("ABSOLUTE", tree.Path("REAL"), false);
  plant("CHAIN", "MINE", false);
  // A relative target counts from the directory that holds the link: from REAL, "../OTHER" leads
  // to OTHER beside it.
  plant("REAL/UP", "../OTHER", false);
  plant("LOOP1", "LOOP2", false);
  plant("LOOP2", "./LOOP1", false);
  plant("TOFILE", "FILE.TXT", false);
  plant("DANGLING", "NOWHERE", false);
  // LONGn is n + 1 links before REAL: 40 are followed, the 41st is one too many.
  plant("LONG0", "REAL", false);
  // LONG39 is 40 links and still reaches REAL; LONG40 is 41 and gives 3.
  for (int n = 1; n <= 40; ++n)
    plant("LONG" + std::to_string(n), "LONG" + std::to_string(n - 1), false);
  if (root) {
    plant("FOREIGN", "REAL", true);
    // This link belongs to the running user, but its target passes through FOREIGN. The owner has
    // to be checked for links met inside a target too, not just for those named in the path.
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
    EXPECT_EQ(ChangeDirectory(AsText(c.path)), c.reached != nullptr ? 0 : 3) << c.path;
    EXPECT_EQ(WorkingDirectory(), tree.Path(c.reached != nullptr ? c.reached : "")) << c.path;
    ASSERT_EQ(ChangeDirectory(TextOf("D:\\")), 0);
  }
  // Every walk on a path goes by the same rule.
  EXPECT_EQ(MakeDirectory(TextOf("CHAIN\\NEW")), 0);
  // CHAIN leads to MINE and that to REAL, so the new directory lands in REAL.
  EXPECT_TRUE(tree.Exists("REAL/NEW"));
  if (root) {
    EXPECT_EQ(MakeDirectory(TextOf("FOREIGN\\NEWER")), 3);
    EXPECT_FALSE(tree.Exists("REAL/NEWER"));
  }
}

// ".." removes the last name entered, as DOS keeps the current directory: a link's target, a
// rename or a link anywhere on the way does not change where it leads.
TEST_F(ChangeDirectoryTest, ParentStepsBackAlongTheNamesEntered) {
  TempTree outside;
  outside.MakeDirectory("TARGET/SUB");
  tree.MakeDirectory("HOST/A/B");
  // The target lies in another tree, which tells the two meanings of ".." apart: by the host's
  // parent BBS would lead to the outside tree, by the names entered it leads to HOST.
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
  // With the steps "HOST\BBS", "SUB", "..", the names held are HOST and BBS, so the last ".."
  // gives HOST. A rooted step such as "\HOST" drops the names held before it, and ".." then gives
  // the tree's root, not BBS.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    for (const char* step : c.steps) ASSERT_EQ(ChangeDirectory(AsText(step)), 0) << step;
    EXPECT_EQ(ChangeDirectory(AsText(c.last)), 0);
    EXPECT_EQ(WorkingDirectory(),
              c.reached != nullptr ? tree.Path(c.reached) : outside.Path("TARGET"));
    ASSERT_EQ(ChangeDirectory(TextOf("D:\\")), 0);
  }

  // Other calls take ".." the same way.
  ASSERT_EQ(ChangeDirectory(TextOf("HOST\\BBS")), 0);
  EXPECT_EQ(MakeDirectory(TextOf("..\\MADE")), 0);
  EXPECT_TRUE(tree.Exists("HOST/MADE"));

  // A failed change leaves the way back as it was.
  ASSERT_EQ(ChangeDirectory(TextOf("SUB")), 0);
  // This path steps up to BBS before it fails. If that step were kept, the "..\.." below would
  // start at BBS and end in the root instead of HOST.
  EXPECT_EQ(ChangeDirectory(TextOf("..\\NOSUCH")), 3);
  EXPECT_EQ(ChangeDirectory(TextOf("D:NOSUCH")), 3);
  EXPECT_EQ(ChangeDirectory(TextOf("..\\..")), 0);
  EXPECT_EQ(WorkingDirectory(), tree.Path("HOST"));

  // Renamed away and replaced by a link meanwhile, the way back is still the way in.
  ASSERT_EQ(ChangeDirectory(TextOf("D:\\HOST\\A\\B")), 0);
  // The directory moves while it is on the way in, and its old name becomes a link. Looking the
  // names up again would end in the outside tree's root; the way back must reach the moved A
  // itself, then HOST, although A no longer lies there.
  ASSERT_EQ(rename(tree.Path("HOST/A").c_str(), outside.Path("A").c_str()), 0);
  ASSERT_EQ(symlink(outside.root.c_str(), tree.Path("HOST/A").c_str()), 0);
  EXPECT_EQ(ChangeDirectory(TextOf("..")), 0);
  EXPECT_EQ(WorkingDirectory(), outside.Path("A"));
  EXPECT_EQ(ChangeDirectory(TextOf("..")), 0);
  EXPECT_EQ(WorkingDirectory(), tree.Path("HOST"));
}

// What leaves the chain is closed, whether a change succeeds or fails.
TEST_F(ChangeDirectoryTest, DescriptorsHeldStayBounded) {
  TempTree outside;
  outside.MakeDirectory("TARGET/SUB");
  tree.MakeDirectory("HOST");
  ASSERT_EQ(symlink(outside.Path("TARGET").c_str(), tree.Path("HOST/BBS").c_str()), 0);
  // The iterator's own descriptor is counted too, but in both counts, so it cancels out.
  auto openDescriptors = [] {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      (void)entry;
      ++count;
    }
    return count;
  };
  const size_t before = openDescriptors();
  // Repeating makes a leak plain: one descriptor lost per round would add 50. The round mixes a
  // way back through a link, failures after a part of the path was entered, and a refused
  // MakeDirectory.
  for (int round = 0; round < 50; ++round) {
    ASSERT_EQ(ChangeDirectory(TextOf("HOST\\BBS\\SUB")), 0);
    ASSERT_EQ(ChangeDirectory(TextOf("..\\..\\BBS")), 0);
    ASSERT_EQ(ChangeDirectory(TextOf("SUB\\NOSUCH")), 3);
    ASSERT_EQ(ChangeDirectory(TextOf("D:\\..")), 3);
    ASSERT_EQ(MakeDirectory(TextOf("..\\BBS\\SUB")), 5);
    // The count was taken at the root, so each round must end there to hold the same chain again.
    ASSERT_EQ(ChangeDirectory(TextOf("\\")), 0);
  }
  EXPECT_EQ(openDescriptors(), before);
}

// Above the directory the program started in, whose ancestry it never walked, ".." is the host's
// parent, up to the root, where it is 3.
TEST_F(ChangeDirectoryTest, ParentOfTheStartDirectoryIsItsHostParent) {
  tree.MakeDirectory("S1/S2/S3/S4");
  ASSERT_EQ(chdir(tree.Path("S1/S2/S3/S4").c_str()), 0);
  // The reset has to follow chdir, so that S4 is taken as the directory the program started in.
  ResetDrivesForTest();
  ASSERT_EQ(ChangeDirectory(TextOf("..")), 0);
  EXPECT_EQ(WorkingDirectory(), tree.Path("S1/S2/S3"));
  // From S3, two steps up reach S1 by host parents, and the path then goes down by name. The next
  // change climbs back over those walked names.
  ASSERT_EQ(ChangeDirectory(TextOf("..\\..\\S2\\S3\\S4")), 0);
  EXPECT_EQ(WorkingDirectory(), tree.Path("S1/S2/S3/S4"));
  ASSERT_EQ(ChangeDirectory(TextOf("..\\..\\..")), 0);
  EXPECT_EQ(WorkingDirectory(), tree.Path("S1"));
  // An absolute path has one slash for each name: "/tmp/x/S1" has three, and three steps up reach
  // "/".
  size_t depth = 0;
  for (char c : tree.Path("S1"))
    if (c == '/') ++depth;
  for (size_t up = 0; up < depth; ++up) ASSERT_EQ(ChangeDirectory(TextOf("..")), 0) << up;
  EXPECT_EQ(WorkingDirectory(), "/");
  EXPECT_EQ(ChangeDirectory(TextOf("..")), 3);
  EXPECT_EQ(WorkingDirectory(), "/");
}

using MakeDirectoryTest = DiskTest;

// Only the name being made is put in upper case. Directories before it are matched without regard
// to case, so "DuskFang\Sub" goes into the existing DUSKFANG.
TEST_F(MakeDirectoryTest, CreatesInUpperCase) {
  EXPECT_EQ(MakeDirectory(TextOf("duskfang")), 0);
  EXPECT_TRUE(tree.Exists("DUSKFANG"));
  EXPECT_FALSE(tree.Exists("duskfang"));
  EXPECT_EQ(MakeDirectory(TextOf("DuskFang\\Sub")), 0);
  EXPECT_TRUE(tree.Exists("DUSKFANG/SUB"));
}

// The last name decides between the codes: if it exists as a file or a directory, even as "\" or
// ".", the answer is 5. A missing directory or a file before it gives 3.
TEST_F(MakeDirectoryTest, ExistingNameIs5MissingPathIs3) {
  tree.MakeDirectory("DUSKFANG");
  tree.WriteFile("FILE.TXT", "x");
  struct Case {
    const char* path;
    DosCode code;
  } cases[] = {{"duskfang", 5}, {"DUSKFANG", 5},    {"file.txt", 5},      {"\\", 5},
               {".", 5},        {"NOSUCH\\NEW", 3}, {"FILE.TXT\\NEW", 3}, {"Q:\\NEW", 15}};
  for (const Case& c : cases) EXPECT_EQ(MakeDirectory(AsText(c.path)), c.code) << c.path;
  EXPECT_EQ(tree.ReadFile("FILE.TXT"), "x");
}

using DeleteFileTest = DiskTest;

TEST_F(DeleteFileTest, DeletesMatchingIgnoringCase) {
  tree.WriteFile("3rdParty.dat", "list");
  EXPECT_EQ(DeleteFile(TextOf("3RDPARTY.DAT")), 0);
  EXPECT_FALSE(tree.Exists("3rdParty.dat"));
}

// 2 means that the directory was found but not the file; 3 means that the path before the name
// failed.
TEST_F(DeleteFileTest, MissingIs2MissingPathIs3) {
  EXPECT_EQ(DeleteFile(TextOf("NOSUCH.DAT")), 2);
  EXPECT_EQ(DeleteFile(TextOf("NODIR\\NOSUCH.DAT")), 3);
}

// These run as root in CI: the missing write bit alone makes the file read-only.
TEST_F(DeleteFileTest, ReadOnlyFileOrDirectoryIs5AndStays) {
  tree.WriteFile("LOCKED.DAT", "keep");
  tree.SetReadOnly("LOCKED.DAT");
  tree.MakeDirectory("DIR");
  EXPECT_EQ(DeleteFile(TextOf("locked.dat")), 5);
  EXPECT_EQ(tree.ReadFile("LOCKED.DAT"), "keep");
  EXPECT_EQ(DeleteFile(TextOf("DIR")), 5);
  EXPECT_TRUE(tree.Exists("DIR"));
}

using RenameFileTest = DiskTest;

TEST_F(RenameFileTest, RenamesToAnUpperCaseNewName) {
  tree.WriteFile("3RDPARTY.TMP", "new list");
  EXPECT_EQ(RenameFile(TextOf("3rdparty.tmp"), TextOf("3rdparty.dat")), 0);
  EXPECT_FALSE(tree.Exists("3RDPARTY.TMP"));
  EXPECT_EQ(tree.ReadFile("3RDPARTY.DAT"), "new list");
}

// The host's rename would silently replace the target, so an existing name has to be found first,
// in any case. The source's own name counts as existing too.
TEST_F(RenameFileTest, ExistingNewNameIs5AndBothStayUntouched) {
  tree.WriteFile("3RDPARTY.TMP", "new");
  tree.WriteFile("3rdparty.dat", "old");
  for (const char* newName : {"3rdparty.dat", "3RDPARTY.DAT", "3RDPARTY.TMP"}) {
    EXPECT_EQ(RenameFile(TextOf("3RDPARTY.TMP"), AsText(newName)), 5) << newName;
    EXPECT_EQ(tree.ReadFile("3RDPARTY.TMP"), "new") << newName;
    EXPECT_EQ(tree.ReadFile("3rdparty.dat"), "old") << newName;
  }
}

TEST_F(RenameFileTest, MissingNamesAndOtherDrives) {
  tree.WriteFile("A.TXT", "a");
  TempTree other;
  // E: is a real second drive, which separates 17, a rename between two drives, from 15, a drive
  // that does not exist.
  MapDriveForTest('E', other.root.c_str());
  EXPECT_EQ(RenameFile(TextOf("NOSUCH.TXT"), TextOf("B.TXT")), 2);
  EXPECT_EQ(RenameFile(TextOf("NODIR\\A.TXT"), TextOf("B.TXT")), 3);
  EXPECT_EQ(RenameFile(TextOf("A.TXT"), TextOf("NODIR\\B.TXT")), 3);
  EXPECT_EQ(RenameFile(TextOf("A.TXT"), TextOf("Q:\\B.TXT")), 15);
  EXPECT_EQ(RenameFile(TextOf("A.TXT"), TextOf("E:\\B.TXT")), 17);
  // None of the refused renames may have moved or changed the source.
  EXPECT_EQ(tree.ReadFile("A.TXT"), "a");
}

}  // namespace
