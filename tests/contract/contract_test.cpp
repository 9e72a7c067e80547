// The disk contract of backend.h, one table of cases that every backend must pass: the codes of
// each call, the handles, names and their case, the drives and directories, renames that never
// replace and the replacement of a deleted file, what a test can see of durability, and the
// stand-ins of a program run where the host has none; then the ends of the program. Written
// against backend.h and the standard library alone, so the same cases run on each backend's
// build (the POSIX backend natively, the Windows backend under wine); what only one host has
// (links, owners' rules, a full disk) stays in that host's own tests.
//
// A read-only file is one without its owner's write bit (the read-only attribute on Windows); run
// as root, as CI runs, it stays read-only to the layer.
//
// Each case starts on a fresh tree mapped as drive M:, current at its root, with a second fresh
// tree as drive N:; it makes the entries of `before`, runs its calls, each with the code it must
// give, and then both trees must hold exactly the entries of `after`.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "contract/file_security.h"
#include "contract/known_faults.h"
#include "platform/backend.h"
#include "support/as_text.h"
#include "support/dos_code_output.h"
#include "support/drive_mapping.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

enum class Call : uint8_t {
  kChangeDirectory,
  kMakeDirectory,
  kOpen,    // OpenFileToRead; `handle` is the handle it must give
  kCreate,  // CreateFile; likewise
  kRead,    // every byte of `handle` to its end, in 128-byte reads: `text` is what it must give
  kWrite,   // `text` to `handle` in 128-byte writes, each taken whole; "" a write of no bytes
  kClose,
  kDelete,
  kRename,     // `name` to `text`
  kWorkingIn,  // the process's working directory is `name` of the trees ("M:\A"): no call
  kRun,        // RunProgram of `name` with the command line `text`
};

struct Step {
  Call call;
  std::string name;  // the path the call is given
  std::string text;  // the new name of a rename, the bytes written or read
  DosCode code;      // what the call must give
  FileHandle handle;
};

Step Cd(std::string path, DosCode code = kSuccess) {
  return {Call::kChangeDirectory, std::move(path), "", code, 0};
}
Step Md(std::string path, DosCode code = kSuccess) {
  return {Call::kMakeDirectory, std::move(path), "", code, 0};
}
Step Open(std::string name, FileHandle handle, DosCode code = kSuccess) {
  return {Call::kOpen, std::move(name), "", code, handle};
}
Step Create(std::string name, FileHandle handle, DosCode code = kSuccess) {
  return {Call::kCreate, std::move(name), "", code, handle};
}
Step Read(FileHandle handle, std::string bytes, DosCode code = kSuccess) {
  return {Call::kRead, "", std::move(bytes), code, handle};
}
Step Write(FileHandle handle, std::string bytes, DosCode code = kSuccess) {
  return {Call::kWrite, "", std::move(bytes), code, handle};
}
Step Close(FileHandle handle, DosCode code = kSuccess) {
  return {Call::kClose, "", "", code, handle};
}
Step Del(std::string name, DosCode code = kSuccess) {
  return {Call::kDelete, std::move(name), "", code, 0};
}
Step Ren(std::string name, std::string newName, DosCode code = kSuccess) {
  return {Call::kRename, std::move(name), std::move(newName), code, 0};
}
Step WorkingIn(std::string place) {
  return {Call::kWorkingIn, std::move(place), "", kSuccess, 0};
}
Step Started(std::string path, std::string commandLine) {
  return {Call::kRun, std::move(path), std::move(commandLine), kSuccess, 0};
}

// Bytes that differ from block to block, so a lost or repeated block shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// An entry of a tree as the cases write it: "NAME/" a directory, "NAME=bytes" a file, "!NAME=..."
// a read-only file, "NAME~OTHER" (in `before`) a second name of the file OTHER; names in UTF-8,
// as the host shows them, "N:" in front for drive N:.
struct Case {
  const char* rule;
  std::vector<std::string> before;
  std::vector<Step> steps;
  std::vector<std::string> after;
};

// The handle opened 16 times over: 5 to 19 in turn, then 4; a closed one is given again first.
std::vector<Step> HandleSteps() {
  std::vector<Step> steps;
  for (FileHandle handle = 5; handle <= 19; ++handle) steps.push_back(Open("IN.TXT", handle));
  steps.push_back(Open("IN.TXT", 0, kTooManyOpenFiles));
  steps.push_back(Close(12));
  steps.push_back(Close(7));
  steps.push_back(Open("IN.TXT", 7));
  steps.push_back(Create("OUT.TXT", 12));
  steps.push_back(Open("IN.TXT", 0, kTooManyOpenFiles));
  for (FileHandle handle = 5; handle <= 19; ++handle) steps.push_back(Close(handle));
  steps.push_back(Open("in.txt", 5));
  steps.push_back(Read(5, "abc"));
  steps.push_back(Close(5));
  return steps;
}

const std::string kBlocks = Pattern(200 * 1024 + 77);

const Case kCases[] = {
    // ---- ChangeDirectory
    {"an empty path changes nothing", {"A/"}, {Cd("A"), Cd(""), WorkingIn("M:\\A")}, {"A/"}},
    {"each drive keeps its own directory; the process works in the current drive's",
     {"A/", "A/B/", "N:X/"},
     {Cd("M:\\A"), Cd("N:\\X"), WorkingIn("N:\\X"), Cd("m:"), WorkingIn("M:\\A"), Cd("N:"),
      WorkingIn("N:\\X"), Cd("M:B"), WorkingIn("M:\\A\\B"), Cd("N:"), Cd("M:"),
      WorkingIn("M:\\A\\B")},
     {"A/", "A/B/", "N:X/"}},
    {"a missing drive is 15 and changes nothing",
     {"A/"},
     {Cd("A"), Cd("Q:", kInvalidDrive), Cd("q:\\A", kInvalidDrive), Cd("1:", kInvalidDrive),
      WorkingIn("M:\\A")},
     {"A/"}},
    {"a missing directory is 3, and the drive named stays current",
     {"N:X/"},
     {Cd("N:\\NO\\SUCH", kPathNotFound), WorkingIn("N:\\"), Cd("X"), WorkingIn("N:\\X"), Cd("M:\\"),
      Cd("N:NOSUCH", kPathNotFound), Md("MADE")},
     {"N:X/", "N:X/MADE/"}},
    {"\"..\" steps back to the root, and at a root is 3 and changes nothing",
     {"A/", "A/B/"},
     {Cd("A\\B"), Cd("..\\.."), WorkingIn("M:\\"), Cd("A"), Cd("..\\..", kPathNotFound),
      Cd("M:\\..", kPathNotFound), Cd("\\..\\A", kPathNotFound), Cd("M:..\\..", kPathNotFound),
      WorkingIn("M:\\A"), Cd(".."), WorkingIn("M:\\"), Cd("/"), Cd("..", kPathNotFound)},
     {"A/", "A/B/"}},
    {"a file or a missing name is 3",
     {"FILE.TXT=x"},
     {Cd("FILE.TXT", kPathNotFound), Cd("FILE.TXT\\SUB", kPathNotFound),
      Cd("NOSUCH", kPathNotFound), Cd("NOSUCH\\..\\NOSUCH", kPathNotFound),
      Cd("MISSING\\DEEPER", kPathNotFound), WorkingIn("M:\\")},
     {"FILE.TXT=x"}},
    {"names match without regard to case; \\ and / both separate; . and .. as DOS reads them",
     {"BbS/", "BbS/Lord/"},
     {Cd("\\bbs\\LORD"), WorkingIn("M:\\BbS\\Lord"), Cd("/BBS/lord/"), WorkingIn("M:\\BbS\\Lord"),
      Cd(".\\.\\..\\lord\\.."), WorkingIn("M:\\BbS"), Cd("M:\\bbs/./LORD"),
      WorkingIn("M:\\BbS\\Lord")},
     {"BbS/", "BbS/Lord/"}},
    {"a NUL byte in a path is 3",
     {"A/", "A.TXT=a"},
     {Cd(std::string("A\0B", 3), kPathNotFound), Md(std::string("N\0W", 3), kPathNotFound),
      Open(std::string("A.TXT\0", 6), 0, kPathNotFound),
      Create(std::string("N\0.TXT", 6), 0, kPathNotFound),
      Del(std::string("A.TXT\0X", 7), kPathNotFound),
      Ren(std::string("A.T\0XT", 6), "B.TXT", kPathNotFound),
      Ren("A.TXT", std::string("B\0.TXT", 6), kPathNotFound), WorkingIn("M:\\")},
     {"A/", "A.TXT=a"}},

    // ---- MakeDirectory
    {"a new directory is made in upper case",
     {},
     {Md("duskfang"), Md("DuskFang\\Sub")},
     {"DUSKFANG/", "DUSKFANG/SUB/"}},
    {"an existing name is 5, a missing path 3, a missing drive 15",
     {"DUSKFANG/", "FILE.TXT=x"},
     {Md("duskfang", kAccessDenied), Md("DUSKFANG", kAccessDenied), Md("file.txt", kAccessDenied),
      Md("\\", kAccessDenied), Md(".", kAccessDenied), Md("NOSUCH\\NEW", kPathNotFound),
      Md("FILE.TXT\\NEW", kPathNotFound), Md("Q:\\NEW", kInvalidDrive)},
     {"DUSKFANG/", "FILE.TXT=x"}},

    // ---- Handles
    {"handles are 5 to 19, the lowest free first; none left is 4",
     {"IN.TXT=abc"},
     HandleSteps(),
     {"IN.TXT=abc", "OUT.TXT="}},
    {"a read from a writing handle or a write to a reading one is 5; a handle not open is 6",
     {"IN.TXT=abc"},
     {Open("IN.TXT", 5), Create("OUT.TXT", 6), Write(5, "x", kAccessDenied),
      Read(6, "", kAccessDenied), Close(5), Close(6), Close(5, kInvalidHandle),
      Read(5, "", kInvalidHandle), Write(6, "x", kInvalidHandle), Close(99, kInvalidHandle),
      Read(99, "", kInvalidHandle), Close(4, kInvalidHandle)},
     {"IN.TXT=abc", "OUT.TXT="}},

    // ---- Files
    {"written bytes read back whole across many blocks; a read at the end gives none",
     {},
     {Create("3rdparty.tmp", 5), Write(5, kBlocks), Close(5), Open("3RDPARTY.TMP", 5),
      Read(5, kBlocks), Read(5, ""), Close(5)},
     {"3RDPARTY.TMP=" + kBlocks}},
    {"a write of no bytes takes none and changes nothing",
     {"IN.TXT=abc"},
     {Create("OUT.TXT", 5), Write(5, "ab"), Write(5, ""), Write(5, "c"), Close(5),
      Open("IN.TXT", 5), Write(5, "", kAccessDenied), Read(5, "abc"), Close(5)},
     {"IN.TXT=abc", "OUT.TXT=abc"}},
    {"an existing file of any case is emptied by a create and keeps its name",
     {"duskfang.cfg=old contents, longer"},
     {Create("DUSKFANG.CFG", 5), Write(5, "new\r\n"), Close(5)},
     {"duskfang.cfg=new\r\n"}},
    {"a create over an existing file makes a fresh one: another name of the old one keeps it",
     {"PLAIN.DAT=plain", "TWICE.DAT~PLAIN.DAT"},
     {Create("twice.dat", 5), Write(5, "new"), Close(5)},
     {"PLAIN.DAT=plain", "TWICE.DAT=new"}},
    {"written beside: a new name opens as written so far, an old file stays whole until the close",
     {"OLD.TXT=old"},
     {Create("new.txt", 5), Write(5, "new"), Open("NEW.TXT", 6), Read(6, "new"), Close(6),
      Create("old.txt", 6), Write(6, "newer"), Open("OLD.TXT", 7), Read(7, "old"), Close(7),
      Close(6), Close(5)},
     {"NEW.TXT=new", "OLD.TXT=newer"}},
    {"the refusals of open and create give their codes and change nothing",
     {"!LOCKED.DAT=keep", "DIR/"},
     {Open("NOSUCH.DAT", 0, kFileNotFound), Open("NODIR\\A.DAT", 0, kPathNotFound),
      Open("Q:\\A.DAT", 0, kInvalidDrive), Open("DIR", 0, kAccessDenied),
      Create("locked.dat", 0, kAccessDenied), Create("DIR", 0, kAccessDenied),
      Create("NODIR\\A.DAT", 0, kPathNotFound), Create("Q:\\A.DAT", 0, kInvalidDrive),
      Open("locked.dat", 5), Read(5, "keep"), Close(5)},
     {"!LOCKED.DAT=keep", "DIR/"}},
    {"DOS names are code page 437 bytes, the host's its own characters, both ways (81h is "
     "\u00fc, 80h \u00c7), found without regard to the case of the rest",
     {"M\u00fcll/", "\u00c7a.dat=C with cedilla"},
     {Create("m\x81ll\\\x81"
             "ber.txt",
             5),
      Write(5, "12"), Close(5),
      Open("M\x81LL\\\x81"
           "BER.TXT",
           5),
      Read(5, "12"), Close(5),
      Open("\x80"
           "A.DAT",
           5),
      Read(5, "C with cedilla"), Close(5),
      Create("\x80"
             "new.txt",
             5),
      Close(5), Cd("M\x81LL"), WorkingIn("M:\\M\u00fcll")},
     {"M\u00fcll/", "M\u00fcll/\u00fcBER.TXT=12", "\u00c7a.dat=C with cedilla", "\u00c7NEW.TXT="}},

    // ---- DeleteFile
    {"a delete finds the name without regard to case",
     {"3rdParty.dat=list"},
     {Del("3RDPARTY.DAT")},
     {}},
    {"a missing file is 2, a missing path 3, a read-only file or a directory 5, and they stay",
     {"!LOCKED.DAT=keep", "DIR/"},
     {Del("NOSUCH.DAT", kFileNotFound), Del("NODIR\\NOSUCH.DAT", kPathNotFound),
      Del("locked.dat", kAccessDenied), Del("DIR", kAccessDenied), Del("Q:\\A", kInvalidDrive)},
     {"!LOCKED.DAT=keep", "DIR/"}},

    // ---- RenameFile
    {"a renamed file takes the new name in upper case",
     {"3RDPARTY.TMP=new list"},
     {Ren("3rdparty.tmp", "3rdparty.dat")},
     {"3RDPARTY.DAT=new list"}},
    {"a rename never replaces: an existing new name of any case is 5, and both stay",
     {"3RDPARTY.TMP=new", "3rdparty.dat=old"},
     {Ren("3RDPARTY.TMP", "3rdparty.dat", kAccessDenied),
      Ren("3RDPARTY.TMP", "3RDPARTY.DAT", kAccessDenied),
      Ren("3RDPARTY.TMP", "3RDPARTY.TMP", kAccessDenied)},
     {"3RDPARTY.TMP=new", "3rdparty.dat=old"}},
    {"a missing name is 2, a missing path on either side 3, a missing drive 15, another drive 17",
     {"A.TXT=a"},
     {Ren("NOSUCH.TXT", "B.TXT", kFileNotFound), Ren("NODIR\\A.TXT", "B.TXT", kPathNotFound),
      Ren("A.TXT", "NODIR\\B.TXT", kPathNotFound), Ren("A.TXT", "Q:\\B.TXT", kInvalidDrive),
      Ren("A.TXT", "N:\\B.TXT", kNotSameDevice)},
     {"A.TXT=a"}},
    {"a rename onto the deleted name that fails leaves the old file; the next delete is its own",
     {"LIST.DAT=old", "LIST.TMP=new"},
     {Del("LIST.DAT"), Ren("NOSUCH.TMP", "LIST.DAT", kFileNotFound), Open("LIST.DAT", 5),
      Read(5, "old"), Close(5), Del("LIST.DAT"), Ren("LIST.TMP", "LIST.DAT")},
     {"LIST.DAT=new"}},
    {"the list replaced as the installer replaces it: read, written beside, deleted, renamed",
     {"3RDPARTY.DAT=OTHER\\OTHER.EXE\r\n"},
     {Open("3RDPARTY.DAT", 5), Read(5, "OTHER\\OTHER.EXE\r\n"), Create("3RDPARTY.TMP", 6),
      Write(6, "NEW\\NEW.EXE\r\n"), Close(6), Close(5), Del("3RDPARTY.DAT"),
      Ren("3RDPARTY.TMP", "3RDPARTY.DAT")},
     {"3RDPARTY.DAT=NEW\\NEW.EXE\r\n"}},

    // ---- RunProgram
    {"a program that is not there passes silently; \\COMMAND.COM where the host has none moves",
     {"A.TXT=a", "b.txt=b", "OLD.TXT=old", "D/"},
     {Started("NOSUCH.EXE", ""), Started("\\COMMAND.COM", "/C MOVE A.TXT D"),
      Started("\\command.com", "/c move B.TXT old.txt"), Started("\\COMMAND.COM", "/C MOVE X")},
     {"D/", "D/A.TXT=a", "OLD.TXT=b"}},
};

// ---- Running the cases.

// The entry `entry` of `before` or `after` made in the trees.
void Make(const TempTree& m, const TempTree& n, std::string entry) {
  const TempTree& tree = entry.rfind("N:", 0) == 0 ? n : m;
  if (&tree == &n) entry.erase(0, 2);
  const bool readOnly = entry[0] == '!';
  if (readOnly) entry.erase(0, 1);
  const size_t second = entry.find('~');
  if (second != std::string::npos) {
    fs::create_hard_link(fs::path(tree.root) / fs::u8path(entry.substr(second + 1)),
                         fs::path(tree.root) / fs::u8path(entry.substr(0, second)));
    return;
  }
  const size_t equals = entry.find('=');
  const fs::path path = fs::path(tree.root) / fs::u8path(entry.substr(0, equals));
  if (equals == std::string::npos) {
    fs::create_directories(path);
    return;
  }
  std::ofstream(path, std::ios::binary) << entry.substr(equals + 1);
  if (readOnly) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
}

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// Every entry below `tree` as `before` writes it, "N:" in front of each when `prefix` says so.
std::set<std::string> EntriesOf(const TempTree& tree, const std::string& prefix) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(tree.root)) {
    const std::string name = Utf8(fs::relative(entry.path(), tree.root));
    if (entry.is_directory()) {
      entries.insert(prefix + name + "/");
      continue;
    }
    const bool writable =
        (entry.status().permissions() & fs::perms::owner_write) != fs::perms::none;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    entries.insert(prefix + (writable ? "" : "!") + name + "=" + bytes);
  }
  return entries;
}

// The host directory of a place "M:\A\B" in the trees.
fs::path HostPlace(const TempTree& m, const TempTree& n, const std::string& place) {
  fs::path path = place[0] == 'N' ? n.root : m.root;
  std::string rest = place.substr(3);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return rest.empty() ? path : path / fs::u8path(rest);
}

// Whether the process works in the host directory `place`: a file put there is found by its
// bare name. (Comparing the paths would not do: a mapped drive names a directory of another.)
bool IsWorkingDirectory(const fs::path& place) {
  const fs::path mark = place / "WORKING.HERE";
  std::ofstream(mark, std::ios::binary) << "here";
  std::string found;
  std::ifstream("WORKING.HERE", std::ios::binary) >> found;
  fs::remove(mark);
  return found == "here";
}

std::string Shown(const std::string& bytes) {
  return bytes.size() > 40 ? std::to_string(bytes.size()) + " bytes" : bytes;
}

void ReadAll(const Step& step) {
  std::string bytes;
  uint8_t piece[128];
  uint16_t got = 0;
  DosCode code = kSuccess;
  do {
    code = ReadFromFile(step.handle, piece, sizeof piece, &got);
    bytes.append(reinterpret_cast<const char*>(piece), got);
  } while (code == kSuccess && got == sizeof piece);
  EXPECT_EQ(code, step.code) << "read " << step.handle;
  EXPECT_EQ(bytes, step.text) << "read " << step.handle;
}

void WriteAll(const Step& step) {
  DosCode code = kSuccess;
  if (step.text.empty()) {
    uint16_t taken = 1;
    code = WriteToFile(step.handle, reinterpret_cast<const uint8_t*>("x"), 0, &taken);
    if (code == kSuccess) {
      EXPECT_EQ(taken, 0) << "write of no bytes to " << step.handle;
    }
  }
  for (size_t done = 0; code == kSuccess && done < step.text.size();) {
    const uint16_t piece = static_cast<uint16_t>(std::min<size_t>(128, step.text.size() - done));
    uint16_t taken = 0;
    code = WriteToFile(step.handle, reinterpret_cast<const uint8_t*>(step.text.data() + done),
                       piece, &taken);
    if (code == kSuccess) {
      EXPECT_EQ(taken, piece) << "write " << step.handle << " at " << done;
    }
    done += piece;
  }
  EXPECT_EQ(code, step.code) << "write " << step.handle;
}

void OpenOrCreate(const Step& step) {
  FileHandle handle = 0;
  const DosCode code = step.call == Call::kOpen ? OpenFileToRead(AsText(step.name), &handle)
                                                : CreateFile(AsText(step.name), &handle);
  const char* what = step.call == Call::kOpen ? "open " : "create ";
  EXPECT_EQ(code, step.code) << what << Shown(step.name);
  if (code == kSuccess) {
    EXPECT_EQ(handle, step.handle) << what << Shown(step.name);
  }
}

void Take(const Step& step, const TempTree& m, const TempTree& n) {
  switch (step.call) {
    case Call::kChangeDirectory:
      EXPECT_EQ(ChangeDirectory(AsText(step.name)), step.code) << "cd " << step.name;
      break;
    case Call::kMakeDirectory:
      EXPECT_EQ(MakeDirectory(AsText(step.name)), step.code) << "md " << step.name;
      break;
    case Call::kOpen:
    case Call::kCreate:
      OpenOrCreate(step);
      break;
    case Call::kRead:
      ReadAll(step);
      break;
    case Call::kWrite:
      WriteAll(step);
      break;
    case Call::kClose:
      EXPECT_EQ(CloseFile(step.handle), step.code) << "close " << step.handle;
      break;
    case Call::kDelete:
      EXPECT_EQ(DeleteFile(AsText(step.name)), step.code) << "del " << step.name;
      break;
    case Call::kRename:
      EXPECT_EQ(RenameFile(AsText(step.name), AsText(step.text)), step.code)
          << "ren " << step.name << " " << step.text;
      break;
    case Call::kWorkingIn:
      EXPECT_TRUE(IsWorkingDirectory(HostPlace(m, n, step.name)))
          << "working in " << fs::current_path().string() << ", not " << step.name;
      break;
    case Call::kRun:
      RunProgram(AsText(step.name), AsText(step.text));
      break;
  }
}

// Fresh trees as M: and N:, M: current at its root.
void StartOn(const TempTree& m, const TempTree& n) {
  MapDriveForTest('M', m.root.c_str());
  MapDriveForTest('N', n.root.c_str());
  ASSERT_EQ(ChangeDirectory(TextOf("M:\\")), kSuccess);
}

// After a case: every handle it left open closed, out of its trees, its drives taken back, so
// the trees can go and the next case starts as the first did.
void EndCase() {
  for (FileHandle handle = 5; handle <= 19; ++handle) CloseFile(handle);
  ChangeDirectory(TextOf("C:\\"));
  fs::current_path(fs::temp_directory_path());
  ResetDrivesForTest();
}

// Runs one case. A case this host is known to fail (known_faults.h) must still fail: its
// failures are taken and said, and a case that passes is the failure.
template <typename Body>
void RunCase(const std::string& rule, Body body) {
  if (!IsKnownFault(rule)) {
    body();
    return;
  }
  testing::TestPartResultArray failures;
  {
    testing::ScopedFakeTestPartResultReporter taken(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    body();
  }
  EXPECT_GT(failures.size(), 0) << "no longer fails, take it off the host's known faults: " << rule;
  if (failures.size() > 0) std::cout << "known fault of this host, still there: " << rule << "\n";
}

void RunTableCase(const Case& c, const TempTree& m, const TempTree& n) {
  for (const std::string& entry : c.before) Make(m, n, entry);
  ASSERT_NO_FATAL_FAILURE(StartOn(m, n));
  for (const Step& step : c.steps) Take(step, m, n);
  for (FileHandle handle = 5; handle <= 19; ++handle) CloseFile(handle);
  ASSERT_EQ(ChangeDirectory(TextOf("C:\\")), kSuccess);
  std::set<std::string> held = EntriesOf(m, "");
  const std::set<std::string> onN = EntriesOf(n, "N:");
  held.insert(onN.begin(), onN.end());
  EXPECT_EQ(held, std::set<std::string>(c.after.begin(), c.after.end()));
}

class ContractTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDrivesForTest(); }
  void TearDown() override { EndCase(); }
};

TEST_F(ContractTest, EveryCaseOfTheTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.rule);
    TempTree m, n;
    RunCase(c.rule, [&] { RunTableCase(c, m, n); });
    EndCase();
  }
}

// A replacement as the installer makes it: `first` taken (a handle it opens is 5), the list read,
// the new one written beside, the list deleted, `between` called, the new one renamed onto the
// list's name.
struct Replacing {
  const char* what;
  std::vector<Step> first;
  std::vector<Step> between;
  bool kept;  // whether the new list keeps the old one's owner and rights
};

void RunReplacement(const Replacing& c, const TempTree& m, const TempTree& n) {
  m.WriteFile("LIST.DAT", "old\r\n");
  m.WriteFile("OTHER.DAT", "other");
  const std::string list = m.Path("LIST.DAT");
  ASSERT_TRUE(GiveUnusualSecurity(list));
  const std::string asRead = SecurityOf(list);
  ASSERT_NO_FATAL_FAILURE(StartOn(m, n));
  for (const Step& step : c.first) Take(step, m, n);
  const FileHandle reader = c.first.empty() ? 5 : 6;
  const FileHandle writer = reader + 1;
  for (const Step& step :
       {Open("LIST.DAT", reader), Read(reader, "old\r\n"), Create("LIST.TMP", writer),
        Write(writer, "new\r\n"), Close(writer), Close(reader)})
    Take(step, m, n);
  ASSERT_NE(SecurityOf(m.Path("LIST.TMP")), asRead) << "a new file like the old one shows nothing";
  Take(Del("LIST.DAT"), m, n);
  for (const Step& step : c.between) Take(step, m, n);
  Take(Ren("LIST.TMP", "LIST.DAT"), m, n);
  EXPECT_EQ(m.ReadFile("LIST.DAT"), "new\r\n");
  if (c.kept) {
    EXPECT_EQ(SecurityOf(list), asRead);
  } else {
    EXPECT_NE(SecurityOf(list), asRead);
  }
}

// A rename onto the name the call before deleted completes one replacement: on a host with owners
// the new file keeps the old one's owner, group and access rights, as the handle it was read by
// showed them. Any other call between, whatever it gives, ends what the delete began, and the
// rename is a rename of its own. (On a host without owners, DOS, the new file is the one renamed.)
TEST_F(ContractTest, AReplacementKeepsTheOwnerAndRightsOfTheFileRead) {
  {
    TempTree probe;
    probe.WriteFile("FILE", "x");
    if (!GiveUnusualSecurity(probe.Path("FILE"))) GTEST_SKIP() << "this host keeps no owners";
  }
  const Replacing cases[] = {
      {"the rename right after the delete", {}, {}, true},
      {"another file read between", {}, {Open("OTHER.DAT", 5), Read(5, "other"), Close(5)}, false},
      {"a failed delete between", {}, {Del("NOSUCH.DAT", kFileNotFound)}, false},
      {"a failed rename between", {}, {Ren("NOSUCH.A", "NOSUCH.B", kFileNotFound)}, false},
      {"a read of a file opened before, between",
       {Open("OTHER.DAT", 5)},
       {Read(5, "other")},
       false},
      {"a close of a file opened before, between", {Open("OTHER.DAT", 5)}, {Close(5)}, false},
      {"a write to a file created before, between",
       {Create("NOTE.TXT", 5)},
       {Write(5, "note")},
       false},
      {"a program that is not there run between", {}, {Started("NOSUCH.EXE", "")}, false},
  };
  for (const Replacing& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree m, n;
    RunCase(c.what, [&] { RunReplacement(c, m, n); });
    EndCase();
  }
}

// Every byte a write took reaches the file, whatever end the program meets later: the run-error
// stop or the end without a report, each while the file is still open.
TEST_F(ContractTest, EveryByteTakenReachesTheFileAtEitherEnd) {
  TempTree m, n;
  ASSERT_NO_FATAL_FAILURE(StartOn(m, n));
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "StopWithRunError" : "EndProgram");
    const std::string name = stop ? "STOPPED.TMP" : "ENDED.TMP";
    EXPECT_EXIT(
        {
          FileHandle handle = 0;
          uint16_t taken = 0;
          if (CreateFile(AsText(name), &handle) != kSuccess) std::_Exit(90);
          const uint8_t* bytes = reinterpret_cast<const uint8_t*>("first block");
          if (WriteToFile(handle, bytes, 11, &taken) != kSuccess || taken != 11) std::_Exit(91);
          if (stop) StopWithRunError(kGeneralFailure, 1, 2);
          EndProgram(7);
        },
        testing::ExitedWithCode(stop ? NumberOf(kGeneralFailure) : 7), "");
    EXPECT_EQ(m.ReadFile(name), "first block");
  }
  EndCase();
}

// A delete that no rename followed is carried out at the end, whichever end it is: the file is
// gone as DOS's delete leaves it, the file beside it stays.
TEST_F(ContractTest, ADeleteLastOfAllIsCarriedOutAtEitherEnd) {
  TempTree m, n;
  m.WriteFile("STOPPED.DAT", "deleted");
  m.WriteFile("ENDED.DAT", "deleted");
  m.WriteFile("KEPT.DAT", "kept");
  ASSERT_NO_FATAL_FAILURE(StartOn(m, n));
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "StopWithRunError" : "EndProgram");
    const std::string name = stop ? "STOPPED.DAT" : "ENDED.DAT";
    EXPECT_EXIT(
        {
          if (DeleteFile(AsText(name)) != kSuccess) std::_Exit(90);
          if (stop) StopWithRunError(kGeneralFailure, 1, 2);
          EndProgram(7);
        },
        testing::ExitedWithCode(stop ? NumberOf(kGeneralFailure) : 7), "");
    EXPECT_FALSE(m.Exists(name));
  }
  EXPECT_EQ(m.ReadFile("KEPT.DAT"), "kept");
  EndCase();
}

}  // namespace
