// The list rewrite in whole runs against the line-by-line procedure that the DOS program keeps
// (its build with the 128-byte buffer), byte for byte, over generated lists; and what a stop
// part-way through the rewrite leaves of the two lists.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fault/disk_fault_switch.h"
#include "install/host_list.h"
#include "install/text_file.h"
#include "platform/backend.h"
#include "support/as_text.h"
#include "support/dos_code_output.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kCommand = "DUSKFANG\\DUSKFANG.EXE /N* /E";
const std::string kTitle = "`7DuskFang!!";

// The bytes a line may hold, those the rules give a meaning to among them (LF, and NUL and high
// bytes that must pass unchanged); CR and Ctrl-Z come only where a list puts them.
const std::string kLineBytes = "abcXYZ019 \\/*`!\n\0\x80\xb0\xfe\xff"s;

size_t Below(std::mt19937& random, size_t bound) {
  return std::uniform_int_distribution<size_t>(0, bound - 1)(random);
}

std::string RandomBytes(std::mt19937& random, size_t length) {
  std::string bytes;
  for (size_t i = 0; i < length; ++i) bytes += kLineBytes[Below(random, kLineBytes.size())];
  return bytes;
}

// An entry line as it is, cut short, made longer, or with one letter in the other case.
std::string EntryLike(std::mt19937& random) {
  std::string line = Below(random, 2) == 0 ? kCommand : kTitle;
  switch (Below(random, 5)) {
    case 0:
      return line.substr(0, Below(random, line.size()));
    case 1:
      return line + RandomBytes(random, 1 + Below(random, 3));
    case 2:
      for (char& c : line)
        if (c >= 'A' && c <= 'Z') return c = static_cast<char>(c + 32), line;
      return line;
    default:
      return line;
  }
}

std::string RandomLine(std::mt19937& random) {
  const size_t kind = Below(random, 100);
  if (kind < 20) return EntryLike(random);
  if (kind < 28) return "";
  if (kind < 33) return RandomBytes(random, 100 + Below(random, 1100));
  if (kind < 34) return std::string(33'000 + Below(random, 40'000), 'L');  // over a block
  return RandomBytes(random, 1 + Below(random, 40));
}

// CR LF mostly, and every other way a line can end or seem to.
std::string RandomLineEnd(std::mt19937& random) {
  const char* const ends[] = {"\r\n",   "\r\n",   "\r\n", "\r\n",  "\r",
                              "\r\r\n", "\r\n\n", "\n",   "\n\r\n"};
  return ends[Below(random, std::size(ends))];
}

// A list of lines, its last one sometimes without a line end, and now and then a Ctrl-Z with
// more lines behind it.
std::string RandomList(std::mt19937& random) {
  std::string list;
  const size_t lines = Below(random, 60);
  const size_t ctrlZ = Below(random, 10) == 0 ? Below(random, lines + 1) : lines + 1;
  for (size_t i = 0; i < lines; ++i) {
    if (i == ctrlZ) list += "\x1a";
    list += RandomLine(random);
    if (i + 1 < lines || Below(random, 6) != 0) list += RandomLineEnd(random);
  }
  return list;
}

// Lists whose line ends or entry lines fall on the edge of a block of each buffer size, at
// every offset: filler lines up to just before the edge, then an entry line, an entry line made
// one byte longer, or a line of 20 bytes that is none, each with a CR LF or a lone CR.
std::vector<std::string> EdgeLists() {
  std::vector<std::string> lists;
  for (size_t edge : {size_t{256}, size_t{512}, size_t{kTextBufferSize}})
    for (const std::string& line : {kCommand, kTitle, kCommand + "X", std::string(20, 'n')})
      for (const char* end : {"\r\n", "\r"})
        for (size_t before = 0; before <= line.size() + 2; ++before) {
          std::string list(edge - before - 2, 'f');
          list += "\r\n" + line + end + "Z\r\n" + line + end;
          lists.push_back(list);
        }
  return lists;
}

// A scratch directory on a memory file system where there is one, so that the syncs of
// thousands of rewrites cost nothing.
struct Scratch {
  std::string root;
  Scratch() {
    std::string pattern = (fs::exists("/dev/shm") ? "/dev/shm"s : "/tmp"s) + "/duskdiffXXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory");
    root = pattern;
  }
  ~Scratch() { fs::remove_all(root); }
};

// The emulator the variants of a cross build run under, as this test itself does; none natively.
#ifndef LIST_REWRITE_EMULATOR
#define LIST_REWRITE_EMULATOR ""
#endif

// Writes each list in a directory of its own, runs `program` over all of them in `form` and
// gives back the rewritten lists.
std::vector<std::string> RewriteAll(const char* program, const char* form,
                                    const std::vector<std::string>& lists) {
  Scratch scratch;
  std::vector<std::string> arguments = {program, form};
  if (*LIST_REWRITE_EMULATOR != '\0') arguments.insert(arguments.begin(), LIST_REWRITE_EMULATOR);
  for (size_t i = 0; i < lists.size(); ++i) {
    const std::string directory = scratch.root + "/L" + std::to_string(i);
    fs::create_directory(directory);
    WriteFileBytes(directory + "/3RDPARTY.DAT", lists[i]);
    arguments.push_back(DosPathOf(directory));
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program << " ended with " << status;
  std::vector<std::string> rewritten;
  for (size_t i = 0; i < lists.size(); ++i)
    rewritten.push_back(FileBytes(scratch.root + "/L" + std::to_string(i) + "/3RDPARTY.DAT"));
  return rewritten;
}

// Where two results part, for a failure message that a list of 70 KB does not drown.
std::string Difference(const std::string& expected, const std::string& got) {
  size_t at = 0;
  while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
  return "lengths " + std::to_string(expected.size()) + " and " + std::to_string(got.size()) +
         ", first difference at byte " + std::to_string(at);
}

struct Variant {
  const char* what;
  const char* program;
};

const Variant kRunVariants[] = {
    {"the product's buffer", LIST_REWRITE_RUNS},
    {"a 256-byte buffer", LIST_REWRITE_RUNS_SMALL},
    {"a 256-byte buffer and the portable scan", LIST_REWRITE_RUNS_PORTABLE},
};

void ExpectSameAsLineByLine(const std::vector<std::string>& lists) {
  for (const char* form : {"adding", "removing"}) {
    const std::vector<std::string> model = RewriteAll(LIST_REWRITE_LINES, form, lists);
    for (const Variant& variant : kRunVariants) {
      const std::vector<std::string> got = RewriteAll(variant.program, form, lists);
      int differing = 0;
      for (size_t i = 0; i < lists.size() && differing < 5; ++i)
        if (got[i] != model[i]) {
          ++differing;
          ADD_FAILURE() << form << " with " << variant.what << ", list " << i << " ("
                        << lists[i].size() << " bytes): " << Difference(model[i], got[i]);
        }
    }
  }
}

TEST(ListRewriteDifferentialTest, GeneratedListsComeOutAsTheLineByLineProcedureWritesThem) {
  std::mt19937 random(20261225);
  std::vector<std::string> lists;
  for (int i = 0; i < 600; ++i) lists.push_back(RandomList(random));
  ExpectSameAsLineByLine(lists);
}

TEST(ListRewriteDifferentialTest,
     LinesAcrossEveryBlockEdgeComeOutAsTheLineByLineProcedureWritesThem) {
  ExpectSameAsLineByLine(EdgeLists());
}

// A list of several blocks: CR LF lines, lone CRs, a long line, the entry in the middle.
std::string SeveralBlocks() {
  std::string list;
  for (int i = 0; list.size() < 5 * kTextBufferSize; ++i) {
    list += "MOD" + std::to_string(i) + (i % 17 == 3 ? "\r" : "\r\n");
    if (i == 3000) list += kCommand + "\r\n" + kTitle + "\r\n" + std::string(40'000, 'w') + "\r\n";
  }
  return list;
}

// What a stop left, "" when that is allowed: the old list untouched and at most a prefix of the
// new list in 3RDPARTY.TMP; or, once the old list is deleted, the whole new list there; or the
// new list in place.
std::string LeftOver(const TempTree& tree, const std::string& before, const std::string& after) {
  const bool listThere = tree.Exists("3RDPARTY.DAT");
  const std::string temporary = tree.Exists("3RDPARTY.TMP") ? tree.ReadFile("3RDPARTY.TMP") : "";
  if (!listThere) return temporary == after ? "" : "old list deleted, new one incomplete";
  const std::string list = tree.ReadFile("3RDPARTY.DAT");
  if (list == after && !tree.Exists("3RDPARTY.TMP")) return "";
  if (list != before) return "old list changed";
  return after.compare(0, temporary.size(), temporary) == 0
             ? ""
             : "3RDPARTY.TMP is no prefix of the new list";
}

TEST(ListRewriteStopTest, AStopAtAnyCallLeavesTheOldListWholeAndAtMostAPrefixOfTheNewOne) {
  TempTree tree;
  ASSERT_EQ(ChangeDirectory(AsText(tree.DosPath())), kSuccess);
  const std::string list = SeveralBlocks();
  for (HostListForm form : {HostListForm::kAdding, HostListForm::kRemoving}) {
    const char* name = form == HostListForm::kAdding ? "adding" : "removing";
    tree.WriteFile("3RDPARTY.DAT", list);
    SetDiskKillForTest(0);  // counts every call, kills none
    RewriteHostList(form);
    const uint32_t calls = DiskCallsForTest();
    const std::string after = tree.ReadFile("3RDPARTY.DAT");
    ASSERT_GT(calls, 2 * list.size() / kTextBufferSize) << name;
    for (uint32_t call = 1; call <= calls; ++call) {
      tree.WriteFile("3RDPARTY.DAT", list);
      EXPECT_EXIT(
          {
            SetDiskKillForTest(call);
            RewriteHostList(form);
          },
          testing::KilledBySignal(SIGKILL), "")
          << name << ", killed at call " << call;
      EXPECT_EQ(LeftOver(tree, list, after), "") << name << ", killed at call " << call;
      fs::remove(tree.Path("3RDPARTY.TMP"));
      tree.WriteFile("3RDPARTY.DAT", list);
      EXPECT_EXIT(
          {
            SetDiskFaultForTest(call, kGeneralFailure);
            RewriteHostList(form);
          },
          testing::ExitedWithCode(NumberOf(kGeneralFailure)), "")
          << name << ", call " << call << " failed";
      EXPECT_EQ(LeftOver(tree, list, after), "") << name << ", call " << call << " failed";
      fs::remove(tree.Path("3RDPARTY.TMP"));
    }
  }
}

}  // namespace
