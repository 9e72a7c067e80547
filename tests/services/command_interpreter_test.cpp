// The built-in command interpreter that stands in for a missing COMMAND.COM: its MOVE and the
// line it writes for each file.
#include <unistd.h>

#include <iostream>
#include <set>
#include <string>

#include "platform/backend.h"
#include "platform/console.h"
#include "services/disk_tree.h"
#include "support/scripted_console.h"

namespace {

// Each test starts with a clear screen, a directory DUSKFANG and a file DUSKZIP.EXE holding
// "archive". The tests check the line written and the files on disk, since either could be right
// without the other.
class CommandInterpreterTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    ClearScreen();
    tree.MakeDirectory("DUSKFANG");
    tree.WriteFile("DUSKZIP.EXE", "archive");
  }

  // Runs "\COMMAND.COM" on drive D:, which has none, and gives the line it wrote.
  std::string Run(const char* commandLine) {
    // The answer is read from the screen's top row, so the screen must be clear before each call.
    // Run does not clear it; a test that calls it twice does so in between.
    RunProgram(TextOf("\\COMMAND.COM"), AsText(commandLine));
    std::string line = RowText(ScriptedScreen(), 0);
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(RowText(ScriptedScreen(), 1), "") << "more than one line";
    return line;
  }
};

TEST_F(CommandInterpreterTest, MovesIntoADirectory) {
  EXPECT_EQ(Run("/C MOVE DUSKZIP.EXE DUSKFANG"), "DUSKZIP.EXE moved to DUSKFANG\\DUSKZIP.EXE");
  EXPECT_FALSE(tree.Exists("DUSKZIP.EXE"));
  EXPECT_EQ(tree.ReadFile("DUSKFANG/DUSKZIP.EXE"), "archive");
}

// A link to a directory is moved into when the trust rule lets the walk enter it.
TEST_F(CommandInterpreterTest, MovesIntoADirectoryThroughATrustedLink) {
  TempTree outside;
  // The test makes this link itself, so it belongs to the account that runs the move. That sets it
  // apart from ELSEWHERE in SaysWhyAFileStays.
  ASSERT_EQ(symlink(outside.root.c_str(), tree.Path("MODULE").c_str()), 0);
  EXPECT_EQ(Run("/C MOVE DUSKZIP.EXE module"), "DUSKZIP.EXE moved to module\\DUSKZIP.EXE");
  EXPECT_FALSE(tree.Exists("DUSKZIP.EXE"));
  EXPECT_EQ(outside.ReadFile("DUSKZIP.EXE"), "archive");
}

TEST_F(CommandInterpreterTest, CommandAndNamesIgnoreCase) {
  // The typed words come back as typed; only the file name added after the directory is in
  // capitals.
  EXPECT_EQ(Run("/c move duskzip.exe duskfang"), "duskzip.exe moved to duskfang\\DUSKZIP.EXE");
  EXPECT_EQ(tree.ReadFile("DUSKFANG/DUSKZIP.EXE"), "archive");
}

TEST_F(CommandInterpreterTest, ReplacesAnOlderFile) {
  tree.WriteFile("DUSKFANG/DUSKZIP.EXE", "older");
  tree.WriteFile("OLD.TXT", "older");
  EXPECT_EQ(Run("/C MOVE DUSKZIP.EXE DUSKFANG"), "DUSKZIP.EXE moved to DUSKFANG\\DUSKZIP.EXE");
  EXPECT_EQ(tree.ReadFile("DUSKFANG/DUSKZIP.EXE"), "archive");
  // The second Run needs an empty top row again.
  ClearScreen();
  tree.WriteFile("NEW.TXT", "newer");
  EXPECT_EQ(Run("/C MOVE NEW.TXT old.txt"), "NEW.TXT moved to old.txt");
  EXPECT_EQ(tree.ReadFile("OLD.TXT"), "newer");
  EXPECT_FALSE(tree.Exists("NEW.TXT"));
  // The replaced file keeps its own spelling: no second file "old.txt" may appear beside OLD.TXT
  // where the host tells case apart.
  EXPECT_FALSE(tree.Exists("old.txt"));
}

TEST_F(CommandInterpreterTest, MovesToANewName) {
  EXPECT_EQ(Run("/C MOVE DUSKZIP.EXE DUSKFANG\\unpack.exe"),
            "DUSKZIP.EXE moved to DUSKFANG\\unpack.exe");
  // The line repeats "unpack.exe" as typed, but the new file's name on disk is in capitals.
  EXPECT_EQ(tree.ReadFile("DUSKFANG/UNPACK.EXE"), "archive");
}

TEST_F(CommandInterpreterTest, SameFileStaysWhereItIs) {
  // A move that deleted its target first would lose the only copy here, so the contents are
  // checked too.
  EXPECT_EQ(Run("/C MOVE DUSKZIP.EXE duskzip.exe"), "DUSKZIP.EXE moved to duskzip.exe");
  EXPECT_EQ(tree.ReadFile("DUSKZIP.EXE"), "archive");
}

TEST_F(CommandInterpreterTest, SaysWhyAFileStays) {
  tree.WriteFile("DUSKFANG/LOCKED.EXE", "locked");
  tree.SetReadOnly("DUSKFANG/LOCKED.EXE");
  // Links are never replaced, and another account's link is never moved through: the move stays
  // inside the directories named.
  TempTree outside;
  ASSERT_EQ(symlink(outside.root.c_str(), tree.Path("ELSEWHERE").c_str()), 0);
  if (geteuid() == 0) {
    // lchown changes the link's own owner; chown would follow it to the directory.
    ASSERT_EQ(lchown(tree.Path("ELSEWHERE").c_str(), 65534, 65534), 0);
  } else {
    std::cout << "skipped, needs root: a link owned by another account\n";
  }
  // X does not exist, so a move that wrote through this link would create it in `outside`, where
  // the check on NamesIn would find it.
  ASSERT_EQ(symlink(outside.Path("X").c_str(), tree.Path("DUSKFANG/LINKED.EXE").c_str()), 0);
  // All rows share one tree and expect a refusal, so none may change what a later row starts from.
  // DUSKINST.EXE was never made, which gives the first row its missing source.
  struct Case {
    const char* commandLine;
    const char* line;
    bool needsRoot = false;
  } cases[] = {
      {"/C MOVE DUSKINST.EXE DUSKFANG", "Cannot move DUSKINST.EXE - File not found"},
      {"/C MOVE DUSKZIP.EXE NODIR\\X.EXE", "Cannot move DUSKZIP.EXE - Path not found"},
      {"/C MOVE DUSKZIP.EXE DUSKFANG\\LOCKED.EXE", "Cannot move DUSKZIP.EXE - Access denied"},
      {"/C MOVE DUSKFANG DUSKZIP.EXE", "Cannot move DUSKFANG - Access denied"},
      {"/C MOVE DUSKZIP.EXE ELSEWHERE", "Cannot move DUSKZIP.EXE - Access denied", true},
      {"/C MOVE DUSKZIP.EXE DUSKFANG\\LINKED.EXE", "Cannot move DUSKZIP.EXE - Access denied"},
      {"/C MOVE DUSKZIP.EXE Q:\\", "Cannot move DUSKZIP.EXE - Invalid drive"},
      {"/C MOVE DUSKZIP.EXE", "Invalid number of parameters"},
      {"/C MOVE A B C", "Invalid number of parameters"},
      {"/C DIR", "Bad command or file name"},
      {"MOVE DUSKZIP.EXE DUSKFANG", "Bad command or file name"},
      {"", "Bad command or file name"},
  };
  for (const Case& c : cases) {
    // Without root the link still belongs to the tester. The move would then succeed, as through
    // the trusted link above, and take DUSKZIP.EXE away from the rows after it.
    if (c.needsRoot && geteuid() != 0) continue;
    ClearScreen();
    EXPECT_EQ(Run(c.commandLine), c.line) << c.commandLine;
  }
  EXPECT_EQ(tree.ReadFile("DUSKZIP.EXE"), "archive");
  EXPECT_EQ(tree.ReadFile("DUSKFANG/LOCKED.EXE"), "locked");
  EXPECT_EQ(NamesIn(outside.root), std::set<std::string>{});
  // LINKED.EXE must still be there, and no DUSKZIP.EXE beside it. The outer parentheses keep the
  // comma in the braces from splitting the macro's arguments.
  EXPECT_EQ(NamesIn(tree.Path("DUSKFANG")), (std::set<std::string>{"LINKED.EXE", "LOCKED.EXE"}));
}

}  // namespace
