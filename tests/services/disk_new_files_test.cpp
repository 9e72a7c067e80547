// Files the layer creates: made fresh (a descriptor someone else holds reaches none of it),
// written beside their name and owner-only until they are in place, then given the owner and mode
// of the place they fill through their own descriptor, never by name; and which entries the trust
// rule lets it use.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "platform/backend.h"
#include "services/disk_tree.h"
#include "support/dos_code_output.h"

namespace {

constexpr uid_t kOtherAccount = 1234;
// Where DUSKFANG.CFG is written until its close puts it in place.
const char kWrittenCfg[] = ".DUSKFANG.CFG.duskinst-new";
constexpr gid_t kOtherGroup = 2345;
// An operator who is not root, with a group of their own and a member of kOtherGroup.
constexpr uid_t kOperator = 1235;
constexpr gid_t kOperatorsGroup = 2346;

struct stat StatusOf(const std::string& path) {
  struct stat status = {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

// The permission, set-id and sticky bits in octal, as a failure shows them.
std::string Octal(mode_t mode) {
  char text[8];
  snprintf(text, sizeof text, "0%o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string ModeOf(const std::string& path) {
  return Octal(StatusOf(path).st_mode);
}

void Write(FileHandle handle, const std::string& bytes) {
  uint16_t taken = 0;
  ASSERT_EQ(WriteToFile(handle, reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<uint16_t>(bytes.size()), &taken),
            kSuccess);
  ASSERT_EQ(taken, bytes.size());
}

std::string ReadAll(int fd) {
  std::string bytes;
  char chunk[256];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(got));
  return bytes;
}

// The list's replacement as the host list rewrite makes it: the list read, the temporary written
// and closed, the list deleted, the temporary renamed. `beforeDelete` runs once both are closed,
// `beforeRename` between the delete and the rename.
// What ReplaceList gives when the list or the temporary does not open: codes no call gives.
constexpr DosCode kListNotOpened = static_cast<DosCode>(255);
constexpr DosCode kTemporaryNotMade = static_cast<DosCode>(254);

DosCode ReplaceList(
    const std::string& bytes, const std::function<void()>& beforeDelete = [] {},
    const std::function<void()>& beforeRename = [] {}) {
  FileHandle list = 0;
  FileHandle temporary = 0;
  if (OpenFileToRead(TextOf("3RDPARTY.DAT"), &list) != kSuccess) return kListNotOpened;
  if (CreateFile(TextOf("3RDPARTY.TMP"), &temporary) != kSuccess) return kTemporaryNotMade;
  Write(temporary, bytes);
  EXPECT_EQ(CloseFile(temporary), kSuccess);
  EXPECT_EQ(CloseFile(list), kSuccess);
  beforeDelete();
  DosCode code = DeleteFile(TextOf("3RDPARTY.DAT"));
  if (code == kSuccess) beforeRename();
  return code != kSuccess ? code : RenameFile(TextOf("3RDPARTY.TMP"), TextOf("3RDPARTY.DAT"));
}

// Sets the umask for the test and puts the old one back.
struct Umask {
  mode_t old;
  explicit Umask(mode_t mask) : old(umask(mask)) {}
  ~Umask() { umask(old); }
};

using NewFileTest = DiskTest;

// Another account planted the temporary (in either spelling) and holds it open for reading and
// writing: it reads nothing of what the installer writes, and its writes do not reach the file.
TEST_F(NewFileTest, AnExistingFileIsReplacedByAFreshOneNotReused) {
  for (const char* planted : {"3RDPARTY.TMP", "3rdparty.tmp"}) {
    SCOPED_TRACE(planted);
    tree.WriteFile(planted, "");
    ASSERT_EQ(chmod(tree.Path(planted).c_str(), 0666), 0);
    const int holder = open(tree.Path(planted).c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    FileHandle handle = 0;
    ASSERT_EQ(CreateFile(TextOf("3RDPARTY.TMP"), &handle), kSuccess);
    Write(handle, "the secret line\r\n");
    ASSERT_EQ(write(holder, "planted\r\n", 9), 9);
    EXPECT_EQ(CloseFile(handle), kSuccess);
    EXPECT_EQ(ReadAll(holder), "") << "the holder read what was written";
    close(holder);
    EXPECT_EQ(tree.ReadFile(planted), "the secret line\r\n");
    ASSERT_EQ(unlink(tree.Path(planted).c_str()), 0);
  }
}

// Owner-only while written and after the close, until the program moves on; then the mode the
// umask gives, never group- or other-writable. Directories likewise.
TEST_F(NewFileTest, NewFilesArePrivateUntilInPlaceAndNeverWritableByOthers) {
  const struct {
    mode_t umask;
    mode_t file;
    mode_t directory;
  } cases[] = {{022, 0644, 0755}, {000, 0644, 0755}, {077, 0600, 0700}, {002, 0644, 0755}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
    Umask mask(c.umask);
    FileHandle handle = 0;
    ASSERT_EQ(CreateFile(TextOf("DUSKFANG.CFG"), &handle), kSuccess);
    EXPECT_FALSE(tree.Exists("DUSKFANG.CFG")) << "while written";
    EXPECT_EQ(ModeOf(tree.Path(kWrittenCfg)), "0600") << "while written";
    Write(handle, "SYSOPNAME Ada\r\n");
    EXPECT_EQ(CloseFile(handle), kSuccess);
    EXPECT_FALSE(tree.Exists(kWrittenCfg));
    EXPECT_EQ(ModeOf(tree.Path("DUSKFANG.CFG")), "0600") << "closed, the program not moved on";
    ASSERT_EQ(MakeDirectory(TextOf("DUSKFANG")), kSuccess);
    EXPECT_EQ(ModeOf(tree.Path("DUSKFANG.CFG")), Octal(c.file)) << "in place";
    EXPECT_EQ(ModeOf(tree.Path("DUSKFANG")), Octal(c.directory));
    ASSERT_EQ(rmdir(tree.Path("DUSKFANG").c_str()), 0);
    ASSERT_EQ(unlink(tree.Path("DUSKFANG.CFG").c_str()), 0);
  }
}

// A file made over an older one takes the mode the umask gives, never the older one's; it takes
// that one's owner and group only when the older file had one name (a second name may have been
// put to another's inode).
TEST_F(NewFileTest, AFileMadeOverAnOlderOneTakesItsOwnerWhenItHadOneNameNeverItsMode) {
  const bool root = geteuid() == 0;
  const uid_t owner = root ? kOtherAccount : geteuid();
  const gid_t group = root ? kOtherGroup : getegid();
  TempTree outside;
  const struct {
    mode_t before;
    bool secondName;
  } cases[] = {{0666, false}, {0640, false}, {0660, true}, {0755, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "older file of mode " << std::oct << c.before
                                    << (c.secondName ? ", two names" : ""));
    Umask mask(022);
    tree.WriteFile("DUSKFANG.CFG", "old\r\n");
    ASSERT_EQ(chown(tree.Path("DUSKFANG.CFG").c_str(), owner, group), 0);
    ASSERT_EQ(chmod(tree.Path("DUSKFANG.CFG").c_str(), c.before), 0);
    if (c.secondName) {
      ASSERT_EQ(link(tree.Path("DUSKFANG.CFG").c_str(), outside.Path("SECOND").c_str()), 0);
    }
    FileHandle handle = 0;
    ASSERT_EQ(CreateFile(TextOf("DUSKFANG.CFG"), &handle), kSuccess);
    EXPECT_EQ(ModeOf(tree.Path(kWrittenCfg)), "0600") << "while written";
    EXPECT_EQ(tree.ReadFile("DUSKFANG.CFG"), "old\r\n") << "while written";
    EXPECT_EQ(CloseFile(handle), kSuccess);
    ASSERT_EQ(ChangeDirectory(TextOf("")), kSuccess);
    const struct stat status = StatusOf(tree.Path("DUSKFANG.CFG"));
    EXPECT_EQ(Octal(status.st_mode), "0644");
    EXPECT_EQ(status.st_uid, c.secondName ? geteuid() : owner);
    EXPECT_EQ(status.st_gid, c.secondName ? getegid() : group);
    if (c.secondName) {
      EXPECT_EQ(outside.ReadFile("SECOND"), "old\r\n");
      EXPECT_EQ(Octal(StatusOf(outside.Path("SECOND")).st_mode), Octal(c.before));
      ASSERT_EQ(unlink(outside.Path("SECOND").c_str()), 0);
    }
  }
}

// The replaced list keeps its permission bits, its set-id and sticky bits dropped, and its owner
// and group, as the descriptor it was read through showed them.
TEST_F(NewFileTest, AReplacedListKeepsItsOwnerGroupAndPermissionBits) {
  const bool root = geteuid() == 0;
  if (!root) std::cout << "not root: the list stays the user's own\n";
  const uid_t owner = root ? kOtherAccount : geteuid();
  const gid_t group = root ? kOtherGroup : getegid();
  const struct {
    mode_t before;
    mode_t after;
  } cases[] = {{0640, 0640}, {0604, 0604}, {02775, 0775}, {04755, 0755}, {01644, 0644}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "list of mode " << std::oct << c.before);
    const std::string list = tree.Path("3RDPARTY.DAT");
    tree.WriteFile("3RDPARTY.DAT", "OTHER\\OTHER.EXE\r\n");
    ASSERT_EQ(chown(list.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(list.c_str(), c.before), 0);
    ASSERT_EQ(ReplaceList("NEW\\NEW.EXE\r\n"), kSuccess);
    EXPECT_EQ(tree.ReadFile("3RDPARTY.DAT"), "NEW\\NEW.EXE\r\n");
    const struct stat status = StatusOf(list);
    EXPECT_EQ(Octal(status.st_mode), Octal(c.after));
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
    ASSERT_EQ(unlink(list.c_str()), 0);
  }
}

// An operator who may not give the list away, but is in the list's group, leaves it in that
// group: the account that owns it reads it still. The operator's run is a process of its own
// (a death test's, started afresh), as the layer takes the running user to stay the same.
TEST_F(NewFileTest, AListRewrittenByAnOperatorInItsGroupKeepsTheGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another account needs root";
  ASSERT_EQ(chmod(tree.root.c_str(), 0755), 0);
  tree.MakeDirectory("HOST");
  tree.WriteFile("HOST/3RDPARTY.DAT", "OTHER\\OTHER.EXE\r\n");
  for (const auto& [name, mode] : {std::pair{"HOST", 0770}, {"HOST/3RDPARTY.DAT", 0640}}) {
    ASSERT_EQ(chown(tree.Path(name).c_str(), kOtherAccount, kOtherGroup), 0);
    ASSERT_EQ(chmod(tree.Path(name).c_str(), mode), 0);
  }
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (setgroups(1, &kOtherGroup) != 0 ||
            setresgid(kOperatorsGroup, kOperatorsGroup, kOperatorsGroup) != 0 ||
            setresuid(kOperator, kOperator, kOperator) != 0)
          _exit(125);
        DosCode code = ChangeDirectory(TextOf("HOST"));
        if (code == kSuccess) code = ReplaceList("NEW\\NEW.EXE\r\n");
        const struct stat list = StatusOf(tree.Path("HOST/3RDPARTY.DAT"));
        fprintf(stderr, "code %u, list of %u:%u, mode %s, \"%s\"", NumberOf(code), list.st_uid,
                list.st_gid, ModeOf(tree.Path("HOST/3RDPARTY.DAT")).c_str(),
                tree.ReadFile("HOST/3RDPARTY.DAT").c_str());
        _exit(0);
      },
      testing::ExitedWithCode(0), "^code 0, list of 1235:2345, mode 0640, \"NEW\\\\NEW.EXE\r\n\"$");
  GTEST_FLAG_SET(death_test_style, style);
}

// The delete and the rename of a replacement are one replacing rename: until the rename the old
// list stays in place (a program killed between the two leaves it), then the new one is over it.
TEST_F(NewFileTest, TheOldListStaysUntilTheNewOneIsRenamedOverIt) {
  tree.WriteFile("3RDPARTY.DAT", "OTHER\\OTHER.EXE\r\n");
  std::string between;
  ASSERT_EQ(ReplaceList(
                "NEW\\NEW.EXE\r\n", [&] {}, [&] { between = tree.ReadFile("3RDPARTY.DAT"); }),
            kSuccess);
  EXPECT_EQ(between, "OTHER\\OTHER.EXE\r\n") << "between the delete and the rename";
  EXPECT_EQ(tree.ReadFile("3RDPARTY.DAT"), "NEW\\NEW.EXE\r\n");
  EXPECT_FALSE(tree.Exists("3RDPARTY.TMP"));
}

// The temporary's name is given to another file between its close and the rename (a hard link
// renamed onto it): that file keeps its owner, mode and bytes, and the rename is refused.
TEST_F(NewFileTest, ATemporarySwappedAfterItsCloseIsNotGivenAwayNorPutInPlace) {
  TempTree outside;
  outside.WriteFile("VICTIM", "not the list\n");
  const std::string victim = outside.Path("VICTIM");
  ASSERT_EQ(chmod(victim.c_str(), 0660), 0);
  const struct stat before = StatusOf(victim);
  tree.WriteFile("3RDPARTY.DAT", "OTHER\\OTHER.EXE\r\n");
  ASSERT_EQ(chmod(tree.Path("3RDPARTY.DAT").c_str(), 0604), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(tree.Path("3RDPARTY.DAT").c_str(), kOtherAccount, 0), 0);
  }
  const DosCode code = ReplaceList("NEW\\NEW.EXE\r\n", [&] {
    ASSERT_EQ(link(victim.c_str(), tree.Path("SWAP").c_str()), 0);
    ASSERT_EQ(rename(tree.Path("SWAP").c_str(), tree.Path("3RDPARTY.TMP").c_str()), 0);
  });
  EXPECT_EQ(code, kAccessDenied);
  const struct stat after = StatusOf(victim);
  EXPECT_EQ(Octal(after.st_mode), Octal(before.st_mode));
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(outside.ReadFile("VICTIM"), "not the list\n");
  // The refused replacement leaves the old list in place.
  EXPECT_EQ(tree.ReadFile("3RDPARTY.DAT"), "OTHER\\OTHER.EXE\r\n");
}

// In a directory others may write, only the entries of root, of the running user and of the
// directory's owner are used; in one only its owner may write, every file is.
TEST_F(NewFileTest, InADirectoryOthersMayWriteAnotherAccountsFileIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: the files are another account's";
  const struct {
    mode_t directory;
    uid_t directoryOwner;
    uid_t fileOwner;
    bool secondName;  // each file has a second name elsewhere: a hard link
    bool used;
  } cases[] = {
      {01777, 0, kOtherAccount, false, false},
      {0777, 0, kOtherAccount, false, false},
      {0775, 0, kOtherAccount, false, false},
      {01777, kOtherAccount, kOtherAccount, false, true},
      {01777, kOtherAccount + 1, 0, false, true},
      {0755, 0, kOtherAccount, false, true},
      {0755, kOtherAccount + 1, kOtherAccount, false, true},
      // A second name is how another account names a root-owned file it may write.
      {01777, 0, 0, true, false},
      {0775, 0, 0, true, false},
      {01777, kOtherAccount, kOtherAccount, true, false},
      {0755, 0, 0, true, true},
      {0755, 0, kOtherAccount, true, true},
  };
  TempTree elsewhere;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "directory " << std::oct << c.directory << std::dec << " of "
                                    << c.directoryOwner << ", files of " << c.fileOwner
                                    << (c.secondName ? ", each with a second name" : ""));
    tree.MakeDirectory("HOST");
    for (const char* name : {"3RDPARTY.DAT", "3RDPARTY.TMP", "OLD.DAT"}) {
      const std::string path = tree.Path(std::string("HOST/") + name);
      tree.WriteFile(std::string("HOST/") + name, "planted\r\n");
      ASSERT_EQ(chown(path.c_str(), c.fileOwner, c.fileOwner), 0);
      if (c.secondName) {
        ASSERT_EQ(link(path.c_str(), elsewhere.Path(name).c_str()), 0);
      }
    }
    ASSERT_EQ(chown(tree.Path("HOST").c_str(), c.directoryOwner, 0), 0);
    ASSERT_EQ(chmod(tree.Path("HOST").c_str(), c.directory), 0);
    const DosCode refused = c.used ? kSuccess : kAccessDenied;
    FileHandle handle = 0;
    const DosCode opened = OpenFileToRead(TextOf("HOST\\3RDPARTY.DAT"), &handle);
    EXPECT_EQ(opened, refused) << "opened";
    if (opened == kSuccess) CloseFile(handle);
    const DosCode created = CreateFile(TextOf("HOST\\3RDPARTY.TMP"), &handle);
    EXPECT_EQ(created, refused) << "created over";
    if (created == kSuccess) CloseFile(handle);
    EXPECT_EQ(RenameFile(TextOf("HOST\\OLD.DAT"), TextOf("HOST\\NEW.DAT")), refused) << "renamed";
    EXPECT_EQ(DeleteFile(TextOf("HOST\\3RDPARTY.DAT")), refused) << "deleted";
    if (!c.used) {
      EXPECT_EQ(tree.ReadFile("HOST/3RDPARTY.DAT"), "planted\r\n");
      EXPECT_EQ(tree.ReadFile("HOST/3RDPARTY.TMP"), "planted\r\n");
      EXPECT_EQ(tree.ReadFile("HOST/OLD.DAT"), "planted\r\n");
    }
    ASSERT_EQ(ChangeDirectory(TextOf("D:")), kSuccess);
    std::filesystem::remove_all(tree.Path("HOST"));
    for (const std::string& name : NamesIn(elsewhere.root)) unlink(elsewhere.Path(name).c_str());
  }
}

}  // namespace
