// Owners and access lists on the Windows disk role, under wine. What wine can show: it derives
// a file's access list from its Unix mode (the owner's bits as the running user's entry, the
// others' bits as Everyone's; the group's bits it does not show) and keeps an access list given
// to a file only as that mode; it shows every file of another Unix account as owned by
// ANONYMOUS LOGON and keeps no owner or group that is given. So an owner or group carried over
// to a replaced file, and one refused for want of a privilege, cannot be shown here; the access
// list carried over can, as far as the mode holds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "file_security_windows.h"
#include "platform/backend.h"
#include "platform/native/native_host.h"
#include "platform/windows/disk_drives.h"
#include "support/dos_code_output.h"

namespace {

namespace fs = std::filesystem;

Text AsText(const std::string& text) {
  return Text{text.data(), static_cast<uint16_t>(text.size())};
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// "%U" in an access list's text stands for the running user.
std::string WithUser(std::string text) {
  for (size_t at = text.find("%U"); at != std::string::npos; at = text.find("%U"))
    text.replace(at, 2, UserSidText());
  return text;
}

DosCode ReadAll(const std::string& name) {
  FileHandle handle = 0;
  DosCode code = OpenFileToRead(AsText(name), &handle);
  if (code != kSuccess) return code;
  uint8_t bytes[64];
  uint16_t got = 0;
  code = ReadFromFile(handle, bytes, sizeof bytes, &got);
  const DosCode closed = CloseFile(handle);
  return code != kSuccess ? code : closed;
}

DosCode Write(const std::string& name, const std::string& bytes) {
  FileHandle handle = 0;
  DosCode code = CreateFile(AsText(name), &handle);
  if (code != kSuccess) return code;
  uint16_t taken = 0;
  code = WriteToFile(handle, reinterpret_cast<const uint8_t*>(bytes.data()),
                     static_cast<uint16_t>(bytes.size()), &taken);
  const DosCode closed = CloseFile(handle);
  return code != kSuccess ? code : closed;
}

// A fresh directory of the test's own, the current one while the test runs.
class WindowsSecurityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root = fs::temp_directory_path() / ("duskinst-" + std::to_string(random()));
    fs::create_directories(root);
    ASSERT_TRUE(StartDrives());
    ASSERT_EQ(ChangeDirectory(AsText(root.string())), kSuccess);
  }
  void TearDown() override {
    ChangeDirectory(TextOf("\\"));
    fs::remove_all(root);
  }
  std::string At(const std::string& name) const { return (root / name).string(); }

  fs::path root;
};

// The list is replaced as the installer replaces it: the old one read, the new one written
// under another name, the old one deleted and the new one renamed into its place. The new file
// takes the access list of the file read, as it was when read, only when that is the file the
// delete removed.
TEST_F(WindowsSecurityTest, AReplacedListKeepsTheAccessListOfTheFileRead) {
  struct Case {
    const char* what;
    const char* access;            // the old list's, as the operator set it
    const char* changedAfterRead;  // "" for no change
    const char* read;              // the file read before the replacement
  };
  const Case cases[] = {
      {"owner only", "D:P(A;;FA;;;SY)(A;;FA;;;%U)", "", "LIST.DAT"},
      {"everyone may write", "D:(A;;FA;;;SY)(A;;FA;;;%U)(A;;FA;;;WD)", "", "LIST.DAT"},
      {"as read, not as changed later", "D:P(A;;FA;;;SY)(A;;FA;;;%U)",
       "D:(A;;FA;;;SY)(A;;FA;;;%U)(A;;FA;;;WD)", "LIST.DAT"},
      {"another file read", "D:P(A;;FA;;;SY)(A;;FA;;;%U)", "", "OTHER.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(root / "LIST.DAT", "old\r\n");
    Put(root / "OTHER.DAT", "other\r\n");
    ASSERT_TRUE(SetAccessList(At("LIST.DAT"), WithUser(c.access)));
    ASSERT_TRUE(SetAccessList(At("OTHER.DAT"), WithUser(c.access)));
    const std::string asRead = AccessListText(At(c.read));
    ASSERT_EQ(ReadAll(c.read), kSuccess);
    if (*c.changedAfterRead != 0) {
      ASSERT_TRUE(SetAccessList(At("LIST.DAT"), WithUser(c.changedAfterRead)));
    }
    ASSERT_EQ(Write("LIST.TMP", "new\r\n"), kSuccess);
    const std::string own = AccessListText(At("LIST.TMP"));
    ASSERT_NE(own, asRead) << "a new file that looks like the old one shows nothing";
    ASSERT_EQ(DeleteFile(TextOf("LIST.DAT")), kSuccess);
    ASSERT_EQ(RenameFile(TextOf("LIST.TMP"), TextOf("LIST.DAT")), kSuccess);
    EXPECT_EQ(Contents(root / "LIST.DAT"), "new\r\n");
    const bool deletedWasRead = std::string(c.read) == "LIST.DAT";
    EXPECT_EQ(AccessListText(At("LIST.DAT")), deletedWasRead ? asRead : own);
    fs::remove(root / "LIST.DAT");
    fs::remove(root / "OTHER.DAT");
  }
}

}  // namespace

// The trust rule. Wine shows what it needs: a file of another Unix account is owned by
// ANONYMOUS LOGON, and a directory everyone may write gives Everyone the rights to add and
// remove entries. A group that may write, a link or junction (wine follows a Unix link as its
// target) and the system's own accounts as owners it cannot show.
class WindowsTrustTest : public WindowsSecurityTest {
 protected:
  void SetUp() override {
    WindowsSecurityTest::SetUp();
    fs::create_directory(root / "PROBE");
    if (!GiveToAnotherAccount(At("PROBE")))
      GTEST_SKIP() << "no other account to own files: needs wine, as root";
  }
  // A directory of the tree, another account's or the running user's, that everyone or only its
  // owner may write.
  void MakeShared(const std::string& name, bool another, bool everyoneWrites) {
    fs::create_directory(root / name);
    const std::string others = everyoneWrites ? "(A;OICI;FA;;;WD)" : "(A;OICI;FR;;;WD)";
    ASSERT_TRUE(SetAccessList(At(name), WithUser("D:(A;OICI;FA;;;SY)(A;OICI;FA;;;%U)") + others));
    if (another) {
      ASSERT_TRUE(GiveToAnotherAccount(At(name)));
    }
  }
  void PutOwned(const std::string& name, bool another) {
    Put(root / name, "theirs\r\n");
    if (another) {
      ASSERT_TRUE(GiveToAnotherAccount(At(name)));
    }
  }
};

// Another account's entry is used in a directory only its owner may write, and in one everyone
// may write when that account owns the directory; in a directory everyone may write that the
// running user owns, it is refused as DOS refuses: 5 for the file, 3 for a way through it.
TEST_F(WindowsTrustTest, AnotherAccountsEntryCountsOnlyWhereNoOtherCouldHavePutIt) {
  struct Case {
    const char* what;
    bool directoryIsAnothers;
    bool everyoneWrites;
    bool fileIsAnothers;
    bool used;
  };
  const Case cases[] = {
      {"theirs where only I write", false, false, true, true},
      {"theirs where everyone writes", false, true, true, false},
      {"mine where everyone writes", false, true, false, true},
      {"theirs in their directory everyone writes", true, true, true, true},
      {"mine in their directory everyone writes", true, true, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The number first: of "D" + std::to_string(n), GCC 12 warns falsely at -O3.
    const std::string dir = std::to_string(n++) + "D";
    MakeShared(dir, c.directoryIsAnothers, c.everyoneWrites);
    PutOwned(dir + "\\LIST.DAT", c.fileIsAnothers);
    fs::create_directory(root / dir / "SUB");
    Put(root / dir / "SUB" / "IN.DAT", "in\r\n");
    if (c.fileIsAnothers) {
      ASSERT_TRUE(GiveToAnotherAccount(At(dir + "\\SUB")));
    }
    const DosCode file = c.used ? kSuccess : kAccessDenied;
    const DosCode way = c.used ? kSuccess : kPathNotFound;
    const std::string list = dir + "\\LIST.DAT";
    FileHandle handle = 0;
    EXPECT_EQ(ReadAll(list), file);
    EXPECT_EQ(Write(list, "mine\r\n"), file);
    EXPECT_EQ(ReadAll(dir + "\\SUB\\IN.DAT"), way);
    const DosCode created = CreateFile(AsText(dir + "\\SUB\\NEW.DAT"), &handle);
    EXPECT_EQ(created, way);
    if (created == kSuccess) CloseFile(handle);
    EXPECT_EQ(ChangeDirectory(AsText(dir + "\\SUB")), way);
    ChangeDirectory(AsText(root.string()));
    EXPECT_EQ(MakeDirectory(AsText(dir + "\\SUB\\NEW")), way);
    EntryKind kind;
    std::string dosName;
    EXPECT_EQ(LookUpEntry(AsText(list), &kind, &dosName), file);
    Put(root / dir / "MINE.TMP", "mine\r\n");
    EXPECT_EQ(RenameReplacing(AsText(dir + "\\MINE.TMP"), AsText(list)), file);
    EXPECT_EQ(RenameFile(AsText(list), AsText(dir + "\\MOVED.DAT")), file);
    EXPECT_EQ(DeleteFile(AsText(c.used ? dir + "\\MOVED.DAT" : list)), file);
    EXPECT_EQ(fs::exists(root / dir / "LIST.DAT"), !c.used);
    if (!c.used) {
      EXPECT_EQ(Contents(root / dir / "LIST.DAT"), "theirs\r\n");
    }
  }
}

// A program of another account is started only where no other account could have put it.
TEST_F(WindowsTrustTest, AnotherAccountsProgramStartsOnlyWhereNoOtherCouldHavePutIt) {
  const std::string program = BesideThisProgram("started_program.exe");
  ASSERT_TRUE(fs::exists(program)) << program;
  for (const bool everyoneWrites : {false, true}) {
    SCOPED_TRACE(everyoneWrites ? "where everyone writes" : "where only I write");
    const std::string dir = everyoneWrites ? "SHARED" : "MINE";
    MakeShared(dir, false, everyoneWrites);
    fs::copy_file(program, root / dir / "PROGRAM.EXE");
    ASSERT_TRUE(GiveToAnotherAccount(At(dir + "\\PROGRAM.EXE")));
    ASSERT_EQ(ChangeDirectory(AsText(dir)), kSuccess);
    RunProgram(TextOf("PROGRAM.EXE"), TextOf(""));
    ChangeDirectory(AsText(root.string()));
    EXPECT_EQ(fs::exists(root / dir / "STARTED.TXT"), !everyoneWrites);
  }
}

// The delete and the rename of a replacement are one replacing rename: until the rename the old
// list stays in place (a program killed between the two leaves it), then the new one is over it.
TEST_F(WindowsSecurityTest, TheOldListStaysUntilTheNewOneIsRenamedOverIt) {
  Put(root / "LIST.DAT", "old\r\n");
  ASSERT_EQ(ReadAll("LIST.DAT"), kSuccess);
  ASSERT_EQ(Write("LIST.TMP", "new\r\n"), kSuccess);
  ASSERT_EQ(DeleteFile(TextOf("LIST.DAT")), kSuccess);
  EXPECT_EQ(Contents(root / "LIST.DAT"), "old\r\n") << "between the delete and the rename";
  ASSERT_EQ(RenameFile(TextOf("LIST.TMP"), TextOf("LIST.DAT")), kSuccess);
  EXPECT_EQ(Contents(root / "LIST.DAT"), "new\r\n");
  EXPECT_FALSE(fs::exists(root / "LIST.TMP"));
  // A delete no rename completes is carried out by the next call.
  ASSERT_EQ(DeleteFile(TextOf("LIST.DAT")), kSuccess);
  FileHandle handle = 0;
  EXPECT_EQ(OpenFileToRead(TextOf("LIST.DAT"), &handle), kFileNotFound);
  EXPECT_FALSE(fs::exists(root / "LIST.DAT"));
}

// From its close to its rename into the old list's place, the new list is the installer's alone:
// no one may write it, and a file put in its name meanwhile is not renamed.
TEST_F(WindowsSecurityTest, TheNewListIsTheInstallersAloneUntilItIsInPlace) {
  Put(root / "LIST.DAT", "old\r\n");
  ASSERT_EQ(ReadAll("LIST.DAT"), kSuccess);
  ASSERT_EQ(Write("LIST.TMP", "new\r\n"), kSuccess);
  {
    std::ofstream intruder(root / "LIST.TMP", std::ios::binary | std::ios::app);
    EXPECT_FALSE(intruder.is_open());
    intruder << "changed";
  }
  ASSERT_EQ(DeleteFile(TextOf("LIST.DAT")), kSuccess);
  ASSERT_EQ(RenameFile(TextOf("LIST.TMP"), TextOf("LIST.DAT")), kSuccess);
  EXPECT_EQ(Contents(root / "LIST.DAT"), "new\r\n");

  ASSERT_EQ(ReadAll("LIST.DAT"), kSuccess);
  ASSERT_EQ(Write("LIST.TMP", "newer\r\n"), kSuccess);
  fs::rename(root / "LIST.TMP", root / "AWAY.TMP");
  Put(root / "LIST.TMP", "put there\r\n");
  ASSERT_EQ(DeleteFile(TextOf("LIST.DAT")), kSuccess);
  EXPECT_EQ(RenameFile(TextOf("LIST.TMP"), TextOf("LIST.DAT")), kAccessDenied);
  // The refused replacement leaves the old list in place.
  EXPECT_EQ(Contents(root / "LIST.DAT"), "new\r\n");
  EXPECT_EQ(Contents(root / "LIST.TMP"), "put there\r\n");
  EXPECT_EQ(Contents(root / "AWAY.TMP"), "newer\r\n");
}
