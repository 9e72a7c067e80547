// The self-unpacking archive the layer opens itself when the host cannot start the DOS program:
// real archives of our DOS program and Debian's zip, unpacked through the disk calls.
#include "platform/native/self_unpacking_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "services/disk_tree.h"
#include "support/archive_maker.h"
#include "support/descriptors_taken.h"
#include "support/dos_code_output.h"
#include "support/drive_mapping.h"
#include "support/scripted_console.h"
#include "support/small_file_system.h"

namespace {

using Lines = std::vector<std::string>;

class SelfUnpackingArchiveTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    ClearScreen();
  }

  // The archive of `source` as DUSKZIP.EXE in the test tree.
  void MakeArchive(bool adjust = true, const std::string& options = "") {
    MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), adjust, options);
  }

  // Runs the program and gives the screen's lines up to the last written one.
  Lines Run(const std::string& program = "DUSKZIP.EXE") {
    RunProgram(AsText(program), TextOf(""));
    Lines rows = ScreenRows(ScriptedScreen());
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  TempTree source;  // what the archive is made of
};

TEST_F(SelfUnpackingArchiveTest, UnpacksEveryFileByteForByteWithOffsetsAdjustedOrNot) {
  const std::string data(200000, 'x');
  std::string random;
  for (int i = 0; i < 100000; ++i) random.push_back(static_cast<char>(rand() % 256));
  source.MakeDirectory("DATA/EMPTYDIR");
  source.WriteFile("DUSKFANG.EXE", "the module");
  source.WriteFile("Readme.txt", "Read me\r\n");
  source.WriteFile("DATA/LONG.DAT", data);
  source.WriteFile("DATA/NOISE.BIN", random);
  source.WriteFile("EMPTY.TXT", "");
  for (bool adjust : {true, false}) {
    for (const char* options : {"", "-0"}) {
      SCOPED_TRACE(std::string(adjust ? "adjusted " : "unadjusted ") + options);
      TempTree fresh;
      MakeSelfUnpackingArchive(source.root, fresh.Path("DUSKZIP.EXE"), adjust, options);
      MapDriveForTest('E', fresh.root.c_str());
      ASSERT_EQ(ChangeDirectory(TextOf("E:")), kSuccess);
      ClearScreen();
      Lines lines = Run();
      std::set<std::string> shown(lines.begin(), lines.end());
      EXPECT_EQ(lines.size(), 5u);
      EXPECT_EQ(shown,
                (std::set<std::string>{"  Unpacking DUSKFANG.EXE", "  Unpacking Readme.txt",
                                       "  Unpacking DATA\\LONG.DAT", "  Unpacking DATA\\NOISE.BIN",
                                       "  Unpacking EMPTY.TXT"}));
      EXPECT_EQ(fresh.ReadFile("DUSKFANG.EXE"), "the module");
      // A new name is made as DOS stores it, in upper case.
      EXPECT_EQ(fresh.ReadFile("README.TXT"), "Read me\r\n");
      EXPECT_EQ(fresh.ReadFile("DATA/LONG.DAT"), data);
      EXPECT_EQ(fresh.ReadFile("DATA/NOISE.BIN"), random);
      EXPECT_EQ(fresh.ReadFile("EMPTY.TXT"), "");
      EXPECT_EQ(NamesIn(fresh.Path("DATA")),
                (std::set<std::string>{"EMPTYDIR", "LONG.DAT", "NOISE.BIN"}));
      ASSERT_EQ(ChangeDirectory(TextOf("D:")), kSuccess);
    }
  }
}

// Names no DOS unpacker may write outside the current directory, and what is no plain file,
// are refused one line each; the rest of the archive goes on.
TEST_F(SelfUnpackingArchiveTest, RefusesNamesOutsideTheDirectoryAndLinksOneLineEach) {
  TempTree outside;  // where a link leads
  source.MakeDirectory("Q5/Q5");
  source.WriteFile("FIRST.TXT", "first");
  source.WriteFile("Q1_EVIL.TXT", "climbs");
  source.WriteFile("Q2_EVIL.TXT", "climbs back");
  source.WriteFile("QABS.TXT", "absolute");
  source.WriteFile("QBSL.TXT", "absolute too");
  source.WriteFile("QQQDRIVE.TXT", "drive");
  source.WriteFile("Q5/Q5/OK.TXT", "stays inside");
  ASSERT_EQ(symlink(outside.Path("X").c_str(), source.Path("LINK").c_str()), 0);
  // Plain files here, stored as a FIFO and a device by a Unix archiver.
  source.WriteFile("FIFO", "");
  source.WriteFile("DEVICE", "");
  source.WriteFile(
      "\x81"
      "BER.TXT",
      "code page 437");
  source.WriteFile("LAST.TXT", "last");
  MakeArchive();
  const std::string archive = tree.Path("DUSKZIP.EXE");
  RenameMembers(archive, "Q1_EVIL.TXT", "../EVIL.TXT");
  RenameMembers(archive, "Q2_EVIL.TXT", "..\\EVIL.TXT");
  RenameMembers(archive, "QABS.TXT", "/ABS.TXT");
  RenameMembers(archive, "QBSL.TXT", "\\BSL.TXT");
  RenameMembers(archive, "QQQDRIVE.TXT", "C:\\DRIVE.TXT");
  RenameMembers(archive, "Q5/Q5/OK.TXT", "Q5/../OK.TXT");
  SetMemberAttributes(archive, "FIFO", 0x031E, 0010644ul << 16);
  SetMemberAttributes(archive, "DEVICE", 0x031E, 0020644ul << 16);
  Lines lines = Run();
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
            (std::set<std::string>{
                "  Unpacking FIRST.TXT",
                "Cannot unpack ../EVIL.TXT - Name leads out of this directory",
                "Cannot unpack ..\\EVIL.TXT - Name leads out of this directory",
                "Cannot unpack /ABS.TXT - Name starts at the root",
                "Cannot unpack \\BSL.TXT - Name starts at the root",
                "Cannot unpack C:\\DRIVE.TXT - Name holds a drive",
                "  Unpacking Q5\\..\\OK.TXT",
                "Cannot unpack LINK - A link, not a file",
                "Cannot unpack FIFO - Not a plain file",
                "Cannot unpack DEVICE - Not a plain file",
                "  Unpacking \x81"
                "BER.TXT",
                "  Unpacking LAST.TXT",
            }));
  EXPECT_EQ(lines.size(), 12u);
  EXPECT_EQ(NamesIn(outside.root), std::set<std::string>{});
  EXPECT_FALSE(PathExists(tree.Path("../EVIL.TXT")));
  EXPECT_FALSE(PathExists("/ABS.TXT"));
  EXPECT_FALSE(PathExists("/BSL.TXT"));
  EXPECT_FALSE(tree.Exists("BSL.TXT"));
  EXPECT_FALSE(tree.Exists("LINK"));
  EXPECT_FALSE(tree.Exists("FIFO"));
  EXPECT_FALSE(tree.Exists("DEVICE"));
  EXPECT_EQ(tree.ReadFile("OK.TXT"), "stays inside");
  EXPECT_EQ(tree.ReadFile("LAST.TXT"), "last");
  // 0x81 is code page 437's u with diaeresis; the host name is its UTF-8.
  EXPECT_EQ(tree.ReadFile("\xC3\xBC"
                          "BER.TXT"),
            "code page 437");
}

// An archive that cannot be read says so in one line naming it; a member whose data is bad, or
// that is packed in a way not inflated here, in one line naming the member, and is not left.
TEST_F(SelfUnpackingArchiveTest, ADamagedArchiveOrMemberIsReportedAndLeavesNothingHalfWritten) {
  source.WriteFile("GOOD.TXT", "good");
  source.WriteFile("FLIP.TXT", "flip one byte of me");
  source.WriteFile("OTHER.TXT", std::string(5000, 'o'));
  MakeArchive(true, "-0");
  const std::string archive = tree.Path("DUSKZIP.EXE");
  const std::string whole = FileBytes(archive);
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
    std::set<std::string> left;
  };
  std::string flipped = whole;
  flipped[flipped.find("one byte")] ^= 0x20;
  std::string badDirectory = whole;
  const size_t firstEntry = whole.find(std::string("PK\1\2", 4));
  badDirectory[firstEntry + 3] = 9;
  // The end record's or the first entry's field at `at` set to `value` (little-endian).
  auto patched = [&](size_t at, std::string value) {
    std::string bytes = whole;
    return bytes.replace(at, value.size(), value);
  };
  const size_t end = whole.rfind("PK\5\6");
  const std::string severalDisks = "Cannot unpack DUSKZIP.EXE - The archive spans several disks";
  const std::string tooLarge = "Cannot unpack DUSKZIP.EXE - The archive is too large";
  const std::set<std::string> nothing = {"DUSKZIP.EXE"};
  const Case cases[] = {
      {"cut short",
       whole.substr(0, whole.size() / 2),
       {"Cannot unpack DUSKZIP.EXE - The archive is cut short"},
       nothing},
      {"no end record behind the program",
       whole.substr(0, DosProgramBytes().size() + 10),
       {"Cannot unpack DUSKZIP.EXE - The archive is cut short"},
       nothing},
      {"directory damaged",
       badDirectory,
       {"Cannot unpack DUSKZIP.EXE - The archive is damaged"},
       nothing},
      {"end record on the second disk", patched(end + 4, "\1"), {severalDisks}, nothing},
      {"first member on the second disk", patched(firstEntry + 34, "\1"), {severalDisks}, nothing},
      {"directory beyond 4 GB", patched(end + 16, "\xFF\xFF\xFF\xFF"), {tooLarge}, nothing},
      {"first member beyond 4 GB",
       patched(firstEntry + 24, "\xFF\xFF\xFF\xFF"),
       {tooLarge},
       nothing},
      {"flipped byte",
       flipped,
       {"  Unpacking GOOD.TXT", "  Unpacking FLIP.TXT", "Cannot unpack FLIP.TXT - Bad checksum",
        "  Unpacking OTHER.TXT"},
       {"DUSKZIP.EXE", "GOOD.TXT", "OTHER.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(archive, c.bytes);
    for (const char* name : {"GOOD.TXT", "FLIP.TXT", "OTHER.TXT"}) unlink(tree.Path(name).c_str());
    ClearScreen();
    EXPECT_EQ(Run(), c.lines);
    EXPECT_EQ(NamesIn(tree.root), c.left);
  }
}

// A name flagged as UTF-8 is taken to code page 437; one it cannot spell is refused.
TEST_F(SelfUnpackingArchiveTest, AUtf8NameIsWrittenInCodePage437) {
  // u with diaeresis (81h), C with cedilla (80h, the first glyph above ASCII), the euro (none).
  const std::string uber = std::string("\xC3\xBC") + "BER.TXT";
  const std::string cedilla = std::string("\xC3\x87") + "A.TXT";
  const std::string euro = std::string("\xE2\x82\xAC") + "URO.TXT";
  for (const std::string& name : {uber, cedilla, euro}) source.WriteFile(name, "named " + name);
  MakeArchive();
  for (const std::string& name : {uber, cedilla, euro})
    MarkNameUtf8(tree.Path("DUSKZIP.EXE"), name);
  Lines lines = Run();
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
            (std::set<std::string>{"  Unpacking \x81"
                                   "BER.TXT",
                                   "  Unpacking \x80"
                                   "A.TXT",
                                   "Cannot unpack " + euro + " - Bad name"}));
  EXPECT_EQ(NamesIn(tree.root), (std::set<std::string>{"DUSKZIP.EXE", uber, cedilla}));
  EXPECT_EQ(tree.ReadFile(uber), "named " + uber);
  EXPECT_EQ(tree.ReadFile(cedilla), "named " + cedilla);
}

TEST_F(SelfUnpackingArchiveTest, AMethodNotInflatedHereIsReportedAndTheRestGoesOn) {
  source.WriteFile("A.TXT", "a");
  source.WriteFile("B.TXT", "b");
  MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), true, "", "A.TXT B.TXT");
  SetMemberMethod(tree.Path("DUSKZIP.EXE"), "A.TXT", 12);
  EXPECT_EQ(Run(), (Lines{"Cannot unpack A.TXT - Compression method 12 not supported",
                          "  Unpacking B.TXT"}));
  EXPECT_EQ(NamesIn(tree.root), (std::set<std::string>{"B.TXT", "DUSKZIP.EXE"}));
}

// The directory's entries are found past each one's comment.
TEST_F(SelfUnpackingArchiveTest, MembersWithCommentsAreAllUnpacked) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) source.WriteFile(name, name);
  MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), true, "", "A.TXT B.TXT C.TXT");
  CommentEveryMember(tree.Path("DUSKZIP.EXE"), "said of this member");
  EXPECT_EQ(Run(), (Lines{"  Unpacking A.TXT", "  Unpacking B.TXT", "  Unpacking C.TXT"}));
  EXPECT_EQ(tree.ReadFile("C.TXT"), "C.TXT");
}

// A DOS archiver marks a directory by its attribute 10h alone, with no slash behind the name.
TEST_F(SelfUnpackingArchiveTest, ADirectoryMarkedOnlyByItsDosAttributeIsMadeADirectory) {
  source.MakeDirectory("DAT");
  source.MakeDirectory("DATA");
  source.WriteFile("DATA/F.TXT", "in the directory");
  const std::string archive = tree.Path("DUSKZIP.EXE");
  MakeSelfUnpackingArchive(source.root, archive, true, "", "DAT DATA/F.TXT");
  RenameMembers(archive, "DAT/", "DATA");
  SetMemberAttributes(archive, "DATA", 0x0014, 0x10);
  EXPECT_EQ(Run(), Lines{"  Unpacking DATA\\F.TXT"});
  EXPECT_EQ(tree.ReadFile("DATA/F.TXT"), "in the directory");
}

// A reinstallation meets the files of the first: each is replaced only as the operator says,
// and a file that is not replaced keeps every byte.
TEST_F(SelfUnpackingArchiveTest, AsksBeforeReplacingAFileWithYesNoAndAll) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "NEW.TXT"}) source.WriteFile(name, "new");
  MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), true, "",
                           "A.TXT B.TXT C.TXT NEW.TXT");
  const std::string question = " exists. Replace it? (Y)es, (N)o, (A)ll: ";
  struct Case {
    const char* what;
    KeyScript keys;
    Lines lines;
    const char* a;
    const char* b;
    const char* c;
  } cases[] = {
      {"ynn",
       Keys("ynn"),
       {"A.TXT" + question + "Y", "  Unpacking A.TXT", "B.TXT" + question + "N",
        "C.TXT" + question + "N", "  Unpacking NEW.TXT"},
       "new",
       "old",
       "old"},
      {"a",
       Keys("a"),
       {"A.TXT" + question + "A", "  Unpacking A.TXT", "  Unpacking B.TXT", "  Unpacking C.TXT",
        "  Unpacking NEW.TXT"},
       "new",
       "new",
       "new"},
      // Other keys are no answer.
      {"x\rNA",
       Keys("x\rNA"),
       {"A.TXT" + question + "N", "B.TXT" + question + "A", "  Unpacking B.TXT",
        "  Unpacking C.TXT", "  Unpacking NEW.TXT"},
       "old",
       "new",
       "new"},
      // Nor is an extended key, though the scan code of F7 is "A" and that of Shift+F6 "Y".
      {"F7 n Shift+F6 nn",
       ExtendedKey(0x41) + Keys("n") + ExtendedKey(0x59) + Keys("nn"),
       {"A.TXT" + question + "N", "B.TXT" + question + "N", "C.TXT" + question + "N",
        "  Unpacking NEW.TXT"},
       "old",
       "old",
       "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old files in lower case: an existing name is matched without regard to case.
    for (const char* name : {"a.txt", "B.TXT", "C.TXT"}) tree.WriteFile(name, "old");
    unlink(tree.Path("NEW.TXT").c_str());
    for (const std::string& name : NamesIn(tree.root))
      if (name == "A.TXT") unlink(tree.Path(name).c_str());
    QueueKeys(c.keys);
    ClearScreen();
    EXPECT_EQ(Run(), c.lines);
    std::set<std::string> names = NamesIn(tree.root);
    const std::string a = names.count("a.txt") ? "a.txt" : "A.TXT";
    EXPECT_EQ(names, (std::set<std::string>{a, "B.TXT", "C.TXT", "DUSKZIP.EXE", "NEW.TXT"}));
    EXPECT_EQ(tree.ReadFile(a), c.a);
    EXPECT_EQ(tree.ReadFile("B.TXT"), c.b);
    EXPECT_EQ(tree.ReadFile("C.TXT"), c.c);
    EXPECT_EQ(tree.ReadFile("NEW.TXT"), "new");
  }
}

// The time zone for one test, the process's own given back at its end.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    const char* before = getenv("TZ");
    had = before != nullptr;
    if (had) saved = before;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneForTest() {
    if (had)
      setenv("TZ", saved.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had;
  std::string saved;
};

unsigned DosDate(unsigned year, unsigned month, unsigned day) {
  return (year - 1980) << 9 | month << 5 | day;
}

unsigned DosTime(unsigned hour, unsigned minute, unsigned second) {
  return hour << 11 | minute << 5 | second / 2;
}

time_t WrittenAt(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mtime : -1;
}

// Each file unpacked gets the date and time its archive gives it, read as local time, as DOS
// gives it; a date no calendar holds leaves the time it was written.
TEST_F(SelfUnpackingArchiveTest, AnUnpackedFileKeepsTheArchivesDateAndTimeAsLocalTime) {
  const char* central = "CET-1CEST,M3.5.0,M10.5.0/3";
  struct Case {
    const char* zone;
    unsigned date, time;
    time_t expected;  // 0: the time of the unpacking
  } cases[] = {
      {"UTC0", DosDate(2024, 2, 29), DosTime(23, 59, 58), 1709251198},
      {central, DosDate(2024, 7, 1), DosTime(12, 0, 0), 1719828000},  // summer time
      {central, DosDate(1995, 1, 15), DosTime(8, 30, 0), 790155000},
      {"UTC0", DosDate(1980, 1, 1), DosTime(0, 0, 0), 315532800},
      {"UTC0", DosDate(2023, 2, 29), DosTime(12, 0, 0), 0},
      {"UTC0", DosDate(2024, 13, 1), DosTime(12, 0, 0), 0},
      {"UTC0", DosDate(2024, 1, 1), DosTime(24, 0, 0), 0},
  };
  source.WriteFile("STAMPED.TXT", "stamped");
  source.MakeDirectory("SUB");
  source.WriteFile("SUB/DEEP.TXT", "deep");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.date) + " " + std::to_string(c.time));
    ZoneForTest zone(c.zone);
    MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), true, "",
                             "STAMPED.TXT SUB/DEEP.TXT");
    for (const char* name : {"STAMPED.TXT", "SUB/DEEP.TXT"})
      SetMemberTime(tree.Path("DUSKZIP.EXE"), name, c.date, c.time);
    unlink(tree.Path("STAMPED.TXT").c_str());
    unlink(tree.Path("SUB/DEEP.TXT").c_str());
    const time_t before = time(nullptr);
    ClearScreen();
    EXPECT_EQ(Run(), (Lines{"  Unpacking STAMPED.TXT", "  Unpacking SUB\\DEEP.TXT"}));
    for (const char* name : {"STAMPED.TXT", "SUB/DEEP.TXT"}) {
      if (c.expected != 0)
        EXPECT_EQ(WrittenAt(tree.Path(name)), c.expected) << name;
      else
        EXPECT_GE(WrittenAt(tree.Path(name)), before) << name;
    }
  }
}

// A file replaced gets the archive's time; one the operator keeps keeps its own.
TEST_F(SelfUnpackingArchiveTest, AReplacedFileGetsTheArchivesTimeAndAKeptOneItsOwn) {
  ZoneForTest zone("UTC0");
  for (const char* name : {"A.TXT", "B.TXT"}) source.WriteFile(name, "new");
  MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), true, "", "A.TXT B.TXT");
  for (const char* name : {"A.TXT", "B.TXT"})
    SetMemberTime(tree.Path("DUSKZIP.EXE"), name, DosDate(2024, 2, 29), DosTime(23, 59, 58));
  const struct timespec old[2] = {{123456789, 0}, {123456789, 0}};
  for (const char* name : {"A.TXT", "B.TXT"}) {
    tree.WriteFile(name, "old");
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Path(name).c_str(), old, 0), 0);
  }
  QueueKeys(Keys("yn"));
  Run();
  EXPECT_EQ(tree.ReadFile("A.TXT"), "new");
  EXPECT_EQ(WrittenAt(tree.Path("A.TXT")), 1709251198);
  EXPECT_EQ(tree.ReadFile("B.TXT"), "old");
  EXPECT_EQ(WrittenAt(tree.Path("B.TXT")), 123456789);
}

TEST_F(SelfUnpackingArchiveTest, AReadOnlyFileIsNotReplacedAndNothingIsLeftBeside) {
  source.WriteFile("LOCKED.TXT", "new");
  MakeArchive();
  tree.WriteFile("LOCKED.TXT", "old");
  tree.SetReadOnly("LOCKED.TXT");
  QueueKeys(Keys("y"));
  EXPECT_EQ(Run(), (Lines{"LOCKED.TXT exists. Replace it? (Y)es, (N)o, (A)ll: Y",
                          "  Unpacking LOCKED.TXT", "Cannot unpack LOCKED.TXT - Access denied"}));
  EXPECT_EQ(tree.ReadFile("LOCKED.TXT"), "old");
  EXPECT_EQ(NamesIn(tree.root), (std::set<std::string>{"DUSKZIP.EXE", "LOCKED.TXT"}));
}

// Only a DOS program the host cannot start is unpacked; every other file that cannot be
// started passes silently, and one the host can start is started.
TEST_F(SelfUnpackingArchiveTest, OnlyADosProgramTheHostCannotStartIsUnpacked) {
  source.WriteFile("MODULE.TXT", "module");
  MakeArchive();
  const std::string zipData = FileBytes(tree.Path("DUSKZIP.EXE")).substr(DosProgramBytes().size());
  MakeSelfUnpackingArchive(source.root, tree.Path("UNADJUST.EXE"), false);
  const std::string unadjusted =
      FileBytes(tree.Path("UNADJUST.EXE")).substr(DosProgramBytes().size());
  tree.WriteFile("NOZIP.EXE", DosProgramBytes());
  tree.WriteFile("NOTDOS.EXE", "plain text in front" + unadjusted);
  tree.WriteFile("HEADLESS.COM", unadjusted);
  WriteHostScript("STARTS.COM", "echo started > STARTED.TXT; exit 0\n" + zipData);
  struct Case {
    const char* program;
    Lines lines;
    bool unpacked;
  } cases[] = {
      {"NOZIP.EXE", {}, false},
      {"NOTDOS.EXE", {}, false},
      {"STARTS.COM", {}, false},
      {"HEADLESS.COM", {"  Unpacking MODULE.TXT"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ClearScreen();
    EXPECT_EQ(Run(c.program), c.lines);
    EXPECT_EQ(tree.Exists("MODULE.TXT"), c.unpacked);
  }
  EXPECT_EQ(tree.ReadFile("STARTED.TXT"), "started\n");
}

// A full disk stops the unpacking with one line; the member it stopped in is removed and
// nothing that was there before is lost. A member that inflates to far more than its archive
// (a bomb) meets the same end.
TEST_F(SelfUnpackingArchiveTest, AFullDiskStopsTheUnpackingAndRemovesThePartialMember) {
  tree.MakeDirectory("SMALL");
  SmallFileSystem small(tree.Path("SMALL"));
  if (!small.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root";
  std::string noise;
  for (int i = 0; i < 400000; ++i) noise.push_back(static_cast<char>(rand() % 256));
  source.WriteFile("FIRST.TXT", "first");
  source.WriteFile("NOISE.BIN", noise);
  source.WriteFile("BOMB.BIN", std::string(64 << 20, '\0'));
  source.WriteFile("AFTER.TXT", "after");
  struct Case {
    const char* member;
  } cases[] = {{"NOISE.BIN"}, {"BOMB.BIN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), true, "",
                             std::string("FIRST.TXT ") + c.member + " AFTER.TXT");
    EXPECT_LT(FileBytes(tree.Path("DUSKZIP.EXE")).size(), 450000u);
    for (const std::string& name : NamesIn(small.directory))
      unlink((small.directory + "/" + name).c_str());
    tree.WriteFile("SMALL/KEEP.TXT", "kept");
    ASSERT_EQ(ChangeDirectory(TextOf("SMALL")), kSuccess);
    ClearScreen();
    EXPECT_EQ(Run("..\\DUSKZIP.EXE"),
              (Lines{"  Unpacking FIRST.TXT", std::string("  Unpacking ") + c.member,
                     std::string("Cannot unpack ") + c.member + " - Disk full"}));
    ASSERT_EQ(ChangeDirectory(TextOf("..")), kSuccess);
    EXPECT_EQ(NamesIn(small.directory), (std::set<std::string>{"FIRST.TXT", "KEEP.TXT"}));
    EXPECT_EQ(tree.ReadFile("SMALL/KEEP.TXT"), "kept");
    EXPECT_EQ(tree.ReadFile("SMALL/FIRST.TXT"), "first");
  }
}

// In a directory other accounts can write, an archive another account planted is not opened:
// nothing of it is unpacked, and nothing is said, as for a program that is not started.
TEST_F(SelfUnpackingArchiveTest, AnArchivePlantedByAnotherAccountIsNotUnpacked) {
  if (geteuid() != 0) GTEST_SKIP() << "an archive of another account needs root to make";
  source.WriteFile("PLANTED.TXT", "planted");
  tree.MakeDirectory("PUBLIC");
  ASSERT_EQ(chmod(tree.Path("PUBLIC").c_str(), 01777), 0);
  MakeSelfUnpackingArchive(source.root, tree.Path("PUBLIC/DUSKZIP.EXE"));
  ASSERT_EQ(chown(tree.Path("PUBLIC/DUSKZIP.EXE").c_str(), 65534, 65534), 0);
  ASSERT_EQ(ChangeDirectory(TextOf("PUBLIC")), kSuccess);
  EXPECT_EQ(Run(), Lines{});
  // Nor can any caller open it for the unpacker.
  FileHandle archive = 0;
  EXPECT_EQ(OpenFileToRead(TextOf("DUSKZIP.EXE"), &archive), kAccessDenied);
  EXPECT_EQ(ScreenRows(ScriptedScreen())[0], "");
  EXPECT_EQ(NamesIn(tree.Path("PUBLIC")), std::set<std::string>{"DUSKZIP.EXE"});
}

// Names DOS keeps for its devices, in any part of the path, any case, with or without an
// extension, names Windows would shorten (a part ending in a dot or a space) and names with a
// control byte are refused, one line each, and the rest goes on. A refused name is shown glyph
// for glyph: no control byte in it moves the cursor or rings.
TEST_F(SelfUnpackingArchiveTest, RefusesDeviceNamesNamesWindowsAltersAndControlBytes) {
  const std::string device = " - Name holds a device";
  const std::string trailing = " - Name part ends in a dot or space";
  const std::string bad = " - Bad name";
  struct Case {
    const char* stored;  // as zip stores the file of the test tree
    std::string name;    // as the archive then names it
    std::string reason;  // "" when it is unpacked
  } cases[] = {
      {"QON", "CON", device},
      {"qon.txt", "con.txt", device},
      {"QONOUT$", "CONOUT$", device},
      {"QONIN$.A", "conin$.a", device},
      {"QUL.TXT", "NUL.TXT", device},
      {"QRN.DOC", "Prn.doc", device},
      {"QUX", "AUX", device},
      {"QOM1.X", "COM1.X", device},
      {"qom9", "com9", device},
      {"QPT1", "LPT1", device},
      {"qpt9.txt.bak", "lpt9.txt.bak", device},
      {"QLOCK$", "CLOCK$", device},
      {"QON .TXT", "CON .TXT", device},
      {"SUB/QUL/IN.TXT", "SUB/NUL/IN.TXT", device},
      {"QEADME.", "README.", trailing},
      {"QEADME ", "README ", trailing},
      {"QIR./IN.TXT", "DIR./IN.TXT", trailing},
      {"QBEL.TXT", "\aBEL.TXT", bad},
      {"QCR.TXT", "\rCR.TXT", bad},
      {"QBS.TXT", "\bBS.TXT", bad},
      {"QLF.TXT", "\nLF.TXT", bad},
      {"Q[2J.TXT", "\x1B[2J.TXT", bad},
      {"SUB/QTAB.TXT", "SUB/\tTAB.TXT", bad},
      {"CONSOLE.TXT", "CONSOLE.TXT", ""},
      {"COM10.TXT", "COM10.TXT", ""},
      {"NULL", "NULL", ""},
      {"LPT.TXT", "LPT.TXT", ""},
      {"XCON.TXT", "XCON.TXT", ""},
  };
  source.MakeDirectory("SUB/QUL");
  source.MakeDirectory("QIR.");
  // Half the table at a time, so that every line stays on the screen.
  const size_t half = std::size(cases) / 2;
  for (size_t first : {size_t{0}, half}) {
    const size_t last = first == 0 ? half : std::size(cases);
    SCOPED_TRACE(cases[first].name);
    std::string members;
    for (size_t i = first; i < last; ++i) {
      source.WriteFile(cases[i].stored, cases[i].stored);
      members += std::string(" '") + cases[i].stored + "'";
    }
    MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), true, "", members);
    std::set<std::string> expected;
    for (size_t i = first; i < last; ++i) {
      const Case& c = cases[i];
      if (c.name != c.stored) RenameMembers(tree.Path("DUSKZIP.EXE"), c.stored, c.name);
      std::string shown = c.name;
      for (char& byte : shown)
        if (byte == '/') byte = '\\';
      expected.insert(c.reason.empty() ? "  Unpacking " + shown
                                       : "Cannot unpack " + c.name + c.reason);
    }
    ClearScreen();
    Lines lines = Run();
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
    EXPECT_EQ(lines.size(), last - first);
  }
  EXPECT_EQ(NamesIn(tree.root), (std::set<std::string>{"COM10.TXT", "CONSOLE.TXT", "DUSKZIP.EXE",
                                                       "LPT.TXT", "NULL", "XCON.TXT"}));
  EXPECT_EQ(tree.ReadFile("XCON.TXT"), "XCON.TXT");
}

// Running out of descriptors is said as DOS says it (code 4), not as a path that is missing;
// every code the disk calls give reads as words an operator knows, never as a number.
TEST_F(SelfUnpackingArchiveTest, RunningOutOfDescriptorsIsTooManyOpenFiles) {
  source.WriteFile("TOP.TXT", "top");
  source.MakeDirectory("A/B/C");
  source.WriteFile("A/B/C/DEEP.TXT", "deep");
  MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), true, "-D",
                           "TOP.TXT A/B/C/DEEP.TXT");
  tree.MakeDirectory("A/B/C");
  Lines lines;
  {
    // One for the archive itself, none for a file or the directories on the way.
    DescriptorsTaken taken(1);
    lines = Run();
  }
  EXPECT_EQ(lines, (Lines{"  Unpacking TOP.TXT", "Cannot unpack TOP.TXT - Too many open files",
                          "Cannot unpack A\\B\\C\\DEEP.TXT - Too many open files"}));
}

// An archive whose members share data, or whose members would unpack to more than deflate can
// make of the bytes it holds (1032 to 1), is refused whole, in one line, before anything is
// written; an honest archive of the same files unpacks.
TEST_F(SelfUnpackingArchiveTest, RefusesMembersThatOverlapOrPromiseMoreThanTheArchiveHolds) {
  source.WriteFile("ZEROS.BIN", std::string(1 << 20, '\0'));
  source.WriteFile("TWIN.BIN", "twin");
  source.WriteFile("LAST.TXT", "last");
  const std::string archive = tree.Path("DUSKZIP.EXE");
  struct Case {
    const char* what;
    void (*damage)(const std::string& archive);
    Lines lines;
  } cases[] = {
      {"honest",
       [](const std::string&) {},
       {"  Unpacking ZEROS.BIN", "  Unpacking TWIN.BIN", "  Unpacking LAST.TXT"}},
      {"shared data",
       [](const std::string& a) { ShareMemberData(a, "ZEROS.BIN", "TWIN.BIN"); },
       {"Cannot unpack DUSKZIP.EXE - The archive's members overlap"}},
      {"a size deflate cannot reach",
       [](const std::string& a) { SetMemberSize(a, "TWIN.BIN", 1u << 20); },
       {"Cannot unpack DUSKZIP.EXE - The archive promises more than it can hold"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"ZEROS.BIN", "TWIN.BIN", "LAST.TXT"}) unlink(tree.Path(name).c_str());
    MakeSelfUnpackingArchive(source.root, archive, true, "", "ZEROS.BIN TWIN.BIN LAST.TXT");
    c.damage(archive);
    ClearScreen();
    EXPECT_EQ(Run(), c.lines);
    EXPECT_EQ(NamesIn(tree.root).size(), 1 + (c.lines.size() == 1 ? 0 : 3u));
  }
}

// A member that replaces a file of an earlier installation takes the installer's own mode (the
// umask's, never group- or other-writable), never the old file's: one an account of the old
// file's group could write would let it rewrite the vendor's file afterwards.
TEST_F(SelfUnpackingArchiveTest, AReplacedMemberTakesTheInstallersModeNeverTheOldOnes) {
  source.WriteFile("README.TXT", "the vendor's");
  MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), true, "", "README.TXT");
  const mode_t mask = umask(022);
  for (const mode_t before : {0664, 0666, 0660, 0600, 0755}) {
    SCOPED_TRACE(testing::Message() << "old file of mode " << std::oct << before);
    tree.WriteFile("README.TXT", "old");
    ASSERT_EQ(chmod(tree.Path("README.TXT").c_str(), before), 0);
    QueueKeys(Keys("y"));
    ClearScreen();
    Run();
    EXPECT_EQ(tree.ReadFile("README.TXT"), "the vendor's");
    struct stat status;
    ASSERT_EQ(lstat(tree.Path("README.TXT").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u) << std::oct << (status.st_mode & 07777);
  }
  umask(mask);
}

// No link below the current directory is followed, whoever made it and wherever it leads: a
// member's way through a link is refused and nothing lands where the link leads.
TEST_F(SelfUnpackingArchiveTest, FollowsNoLinkBelowTheCurrentDirectory) {
  TempTree outside;
  source.MakeDirectory("SUB/DEEP");
  source.MakeDirectory("OWN");
  source.WriteFile("SUB/X.TXT", "through the link");
  source.WriteFile("SUB/DEEP/Y.TXT", "deeper through the link");
  source.WriteFile("OWN/Z.TXT", "beside the link");
  MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), true, "-D",
                           "SUB/X.TXT SUB/DEEP/Y.TXT OWN/Z.TXT");
  outside.MakeDirectory("DEEP");
  ASSERT_EQ(symlink(outside.root.c_str(), tree.Path("SUB").c_str()), 0);
  EXPECT_EQ(Run(),
            (Lines{"Cannot unpack SUB\\X.TXT - Path not found",
                   "Cannot unpack SUB\\DEEP\\Y.TXT - Path not found", "  Unpacking OWN\\Z.TXT"}));
  EXPECT_EQ(NamesIn(outside.root), std::set<std::string>{"DEEP"});
  EXPECT_EQ(NamesIn(outside.Path("DEEP")), std::set<std::string>{});
  EXPECT_EQ(tree.ReadFile("OWN/Z.TXT"), "beside the link");
}

// However deep a member lies, the walk to it holds a few descriptors, not one per level.
TEST_F(SelfUnpackingArchiveTest, ADeepMemberNeedsFewDescriptors) {
  std::string path;
  for (int level = 0; level < 300; ++level) path += "D/";
  source.MakeDirectory(path);
  source.WriteFile(path + "DEEP.TXT", "deep");
  MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), true, "-D", path + "DEEP.TXT");
  Lines lines;
  {
    DescriptorsTaken taken(16);
    lines = Run();
  }
  std::string shown = path + "DEEP.TXT";
  for (char& c : shown)
    if (c == '/') c = '\\';
  std::string screen;
  for (const std::string& line : lines) screen += line;
  EXPECT_EQ(screen, "  Unpacking " + shown);
  EXPECT_EQ(tree.ReadFile(path + "DEEP.TXT"), "deep");
}

}  // namespace
