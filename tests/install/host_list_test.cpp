// The rewrite of 3RDPARTY.DAT in both forms, byte for byte, and what a stop part-way leaves.
#include "install/host_list.h"

#include <gtest/gtest.h>

#include <string>

#include "install/text_file.h"
#include "platform/backend.h"
#include "support/as_text.h"
#include "support/dos_code_output.h"
#include "support/temp_tree.h"

namespace {

using namespace std::string_literals;

// Spelled out apart from the program's ModuleCommandLine and ModuleTitleLine: a changed byte there
// fails the comparison instead of changing what the tests expect.
const std::string kCommand = "DUSKFANG\\DUSKFANG.EXE /N* /E";
const std::string kTitle = "`7DuskFang!!";
const std::string kEntry = kCommand + "\r\n" + kTitle + "\r\n";

struct HostListTest : testing::Test {
  // RewriteHostList takes no path and works in the current directory, which has to be the tree. If
  // the change fails, the assertion keeps the test body from running.
  void SetUp() override { ASSERT_EQ(ChangeDirectory(AsText(tree.DosPath())), kSuccess); }

  std::string Rewrite(const std::string& list, HostListForm form) {
    tree.WriteFile("3RDPARTY.DAT", list);
    RewriteHostList(form);
    EXPECT_FALSE(tree.Exists("3RDPARTY.TMP"));
    return tree.ReadFile("3RDPARTY.DAT");
  }

  TempTree tree;
};

struct RewriteCase {
  const char* what;
  std::string list;
  std::string copied;  // what comes through unchanged by the form
};

TEST_F(HostListTest, TheEntryNamesTheModulesProgramAndTitle) {
  EXPECT_EQ(std::string(ModuleCommandLine.bytes, ModuleCommandLine.length), kCommand);
  EXPECT_EQ(std::string(ModuleTitleLine.bytes, ModuleTitleLine.length), kTitle);
  // 28 characters of command and 12 of title, with two CR LF pairs: 28 + 2 + 12 + 2.
  EXPECT_EQ(kEntry.size(), 44u);
}

TEST_F(HostListTest, AddingCopiesEveryLineAndAppendsTheEntry) {
  const std::string line80(80, 'a');
  const std::string line81 = std::string(80, 'b') + "B";
  const std::string line300(300, 'c');
  // With kTextBufferSize - 1 filler bytes the CR is the last byte of the first block and the LF
  // the first of the second; the two must still count as one line end.
  const std::string split = std::string(kTextBufferSize - 1, 's') + "\r\nY\r\n";
  // A lone LF ends no line, so these 209 bytes are one line: they come out unchanged with one CR
  // LF behind them.
  const std::string lfOnly = "ONE\nTWO\n" + std::string(200, 'l') + "\n";
  // A CR comes out as CR LF with or without an LF behind it, and a missing last line end is added.
  // In B\r\r\nD the first CR ends B and the CR LF ends an empty line. Ctrl-Z ends the text: the B
  // before it stays, the D behind it is lost.
  const RewriteCase cases[] = {
      {"CR LF lines", "A\r\nB\r\n", "A\r\nB\r\n"},
      {"Ctrl-Z behind the last line", "A\r\nB\r\n\x1a", "A\r\nB\r\n"},
      {"Ctrl-Z inside a line",
       "A\r\nB\x1a"
       "D\r\n",
       "A\r\nB\r\n"},
      {"last line without line end", "A\r\nB", "A\r\nB\r\n"},
      {"CR-only lines", "A\rB\r", "A\r\nB\r\n"},
      {"empty lines", "A\r\n\r\nB\r\r\nD", "A\r\n\r\nB\r\n\r\nD\r\n"},
      {"LF behind CR LF", "A\r\n\nB\r\n", "A\r\n\nB\r\n"},
      {"LF-only list", "A\nB\n", "A\nB\n\r\n"},
      {"empty list", "", ""},
      {"Ctrl-Z alone", "\x1a", ""},
      {"line of 80", line80 + "\r\nZ\r\n", line80 + "\r\nZ\r\n"},
      {"line of 81", line81 + "\r\nZ\r\n", line81 + "\r\nZ\r\n"},
      {"line of 300", "A\r\n" + line300 + "\r\nZ\r\n", "A\r\n" + line300 + "\r\nZ\r\n"},
      {"long LF-only list", lfOnly, lfOnly + "\r\n"},
      {"NUL and bytes from 128 up", "\0\x80\xfe\xff\r\n\x01\r\n"s, "\0\x80\xfe\xff\r\n\x01\r\n"s},
      {"entry already there", kEntry, kEntry},
      {"CR last in a block, LF first in the next", split, split},
  };
  for (const RewriteCase& c : cases)
    EXPECT_EQ(Rewrite(c.list, HostListForm::kAdding), c.copied + kEntry) << c.what;
}

TEST_F(HostListTest, RemovingDropsOnlyWholeEntryLines) {
  const std::string line300(300, 'c');
  // A line is dropped when its whole content equals the command or the title, even if the other is
  // not beside it. The line end plays no part: the command goes even as an unended last line. In
  // an LF-only list the entry is part of one longer line and stays.
  const RewriteCase cases[] = {
      {"the worked example", "A\r\n" + kEntry + "B\r\n", "A\r\nB\r\n"},
      {"no entry", "A\r\nB\r\n\x1a", "A\r\nB\r\n"},
      {"only the entry", kEntry, ""},
      {"empty list", "", ""},
      {"every copy, anywhere", kEntry + "A\r\n" + kEntry + kEntry, "A\r\n"},
      {"lone title line", "A\r\n" + kTitle + "\r\nB\r\n", "A\r\nB\r\n"},
      {"lone command line, CR only, last", "A\r" + kCommand, "A\r\n"},
      {"case differs", "duskfang\\duskfang.exe /n* /e\r\n`7duskfang!!\r\n",
       "duskfang\\duskfang.exe /n* /e\r\n`7duskfang!!\r\n"},
      {"trailing space", kCommand + " \r\n" + kTitle + " \r\n",
       kCommand + " \r\n" + kTitle + " \r\n"},
      {"entry line as the start of a longer line", kCommand + "X\r\n" + kTitle + line300 + "\r\n",
       kCommand + "X\r\n" + kTitle + line300 + "\r\n"},
      {"entry inside an LF-only list", "A\n" + kCommand + "\n" + kTitle + "\n",
       "A\n" + kCommand + "\n" + kTitle + "\n\r\n"},
      {"line of 300", line300 + "\r\n" + kTitle + "\r\n", line300 + "\r\n"},
  };
  for (const RewriteCase& c : cases)
    EXPECT_EQ(Rewrite(c.list, HostListForm::kRemoving), c.copied) << c.what;
}

TEST_F(HostListTest, AMillionCharacterLineIsCopiedWholeInBothForms) {
  // The M at the end shows whether the tail came through. A million exceeds 65,535, the most a
  // 16-bit count can hold, so the line must pass in pieces.
  const std::string huge = std::string(999'999, 'm') + "M";
  const std::string list = "A\r\n" + huge + "\r\n" + kEntry;
  // Compared whole, reported by size: a failure should not print two million characters.
  const std::string added = Rewrite(list, HostListForm::kAdding);
  EXPECT_TRUE(added == list + kEntry) << "adding gave " << added.size() << " bytes";
  const std::string removed = Rewrite(list, HostListForm::kRemoving);
  EXPECT_TRUE(removed == "A\r\n" + huge + "\r\n") << "removing gave " << removed.size() << " bytes";
}

TEST_F(HostListTest, AnExistingTemporaryFileIsEmptiedFirst) {
  tree.WriteFile("3RDPARTY.TMP", "left over from before\r\n");
  EXPECT_EQ(Rewrite("A\r\n", HostListForm::kAdding), "A\r\n" + kEntry);
}

// Each stop leaves the files as they were at the failed step; nothing is undone.
TEST_F(HostListTest, AMissingListStopsBeforeAnythingIsCreated) {
  // The rewrite ends its process, so it runs in a child, and the parent checks the files left on
  // disk. 2 is the DOS code for a file not found.
  EXPECT_EXIT(RewriteHostList(HostListForm::kAdding), testing::ExitedWithCode(2), "");
  EXPECT_FALSE(tree.Exists("3RDPARTY.DAT"));
  EXPECT_FALSE(tree.Exists("3RDPARTY.TMP"));
}

TEST_F(HostListTest, AnUnwritableTemporaryFileStopsWithTheListUnchanged) {
  tree.WriteFile("3RDPARTY.DAT", "A\r\n");
  tree.WriteFile("3RDPARTY.TMP", "old\r\n");
  tree.SetReadOnly("3RDPARTY.TMP");
  EXPECT_EXIT(RewriteHostList(HostListForm::kAdding), testing::ExitedWithCode(5), "");
  EXPECT_EQ(tree.ReadFile("3RDPARTY.DAT"), "A\r\n");
  EXPECT_EQ(tree.ReadFile("3RDPARTY.TMP"), "old\r\n");
}

TEST_F(HostListTest, AReadOnlyListStopsAtTheDeleteWithTheNewListComplete) {
  const std::string list = "A\r\n" + kEntry + "B\r\n";
  tree.WriteFile("3RDPARTY.DAT", list);
  // A read-only list can still be read, so the new list is written in full before the delete fails
  // with 5, access denied. Both lists then remain.
  tree.SetReadOnly("3RDPARTY.DAT");
  EXPECT_EXIT(RewriteHostList(HostListForm::kRemoving), testing::ExitedWithCode(5), "");
  EXPECT_EQ(tree.ReadFile("3RDPARTY.DAT"), list);
  EXPECT_EQ(tree.ReadFile("3RDPARTY.TMP"), "A\r\nB\r\n");
}

}  // namespace
