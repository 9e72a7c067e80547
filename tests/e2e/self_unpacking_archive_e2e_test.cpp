// The delivered DUSKZIP.EXE as a real self-unpacking archive, which this host cannot start: the
// native program unpacks it into DUSKFANG itself, on the installer's own screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/host_tree.h"
#include "e2e/screen_checks.h"
#include "e2e/terminal_harness.h"
#include "support/archive_maker.h"

namespace {

// The module's files as the archive carries them, its own DUSKFANG.CFG among them.
struct ModuleArchive : testing::Test {
  void SetUp() override {
    host = MakeHostDirectory(tree, true);
    module = host + "/DUSKFANG";
    files.WriteFile("DUSKFANG.EXE", std::string("MZ the module's program") + '\0' + "\xff");
    files.WriteFile("DUSKFANG.DOC", "How to play.\r\n");
    files.WriteFile("DUSKFANG.CFG", "SYSOPNAME \r\nBBSNAME \r\n");
    files.WriteFile("README.TXT", std::string(100000, 'r'));
    MakeSelfUnpackingArchive(files.root, host + "/DUSKZIP.EXE", true, "",
                             "DUSKFANG.EXE DUSKFANG.DOC DUSKFANG.CFG README.TXT");
    StartInstaller(terminal, host);
    ASSERT_TRUE(MenuDrawn(terminal, 1));
  }

  // The rows from "UnZipping Files..." to the pause below them, each checked for its colour.
  std::vector<std::string> RowsFromUnzipping() {
    std::vector<std::string> rows;
    const int first = RowWith(terminal, kUnzipping);
    for (int row = first; row > 0 && row <= 25; ++row) {
      rows.push_back(RowText(terminal, row));
      if (rows.back() == "Hit Any Key") break;
      if (!rows.back().empty()) {
        EXPECT_EQ(CellAt(terminal, row, 1).foreground, kCyan) << row;
      }
    }
    return rows;
  }

  TempTree tree;
  TempTree files;
  Terminal terminal;
  std::string host;
  std::string module;
};

TEST_F(ModuleArchive, ANewcomersInstallationUnpacksTheModuleIntoDuskfang) {
  ASSERT_NO_FATAL_FAILURE(InstallUpToTheArchive(terminal, host, 1));
  // The archive carries a DUSKFANG.CFG of its own: the one just written is kept.
  ASSERT_TRUE(Prompted(terminal, "DUSKFANG.CFG" + kReplaceQuestion));
  Type(terminal, "n");
  ASSERT_TRUE(PausedAfter(terminal, "  Unpacking README.TXT"));
  EXPECT_EQ(
      RowsFromUnzipping(),
      (std::vector<std::string>{kUnzipping, "  Unpacking DUSKFANG.EXE", "  Unpacking DUSKFANG.DOC",
                                "DUSKFANG.CFG" + kReplaceQuestion + "N", "  Unpacking README.TXT",
                                "", "Hit Any Key"}));
  EXPECT_EQ(NamesIn(module), (std::set<std::string>{"DUSKFANG.CFG", "DUSKFANG.DOC", "DUSKFANG.EXE",
                                                    "DUSKINST.EXE", "DUSKZIP.EXE", "README.TXT"}));
  for (const char* name : {"DUSKFANG.EXE", "DUSKFANG.DOC", "README.TXT"})
    EXPECT_EQ(FileBytes(module + "/" + name), files.ReadFile(name)) << name;
  EXPECT_EQ(FileBytes(module + "/DUSKFANG.CFG"), "SYSOPNAME Ada\r\nBBSNAME Ada\r\nDONATE Ada\r\n");
  Type(terminal, " ");
  ASSERT_TRUE(MenuDrawn(terminal, 2));
  Type(terminal, "q");
  ASSERT_TRUE(WaitForEnd(terminal));
  // Every member, the last one too, has left its owner-only start for the mode the umask gives.
  const mode_t mask = umask(0);
  umask(mask);
  for (const char* name : {"DUSKFANG.EXE", "DUSKFANG.DOC", "README.TXT"}) {
    struct stat status = {};
    ASSERT_EQ(stat((module + "/" + name).c_str(), &status), 0) << name;
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask & ~022) << name;
  }
  EXPECT_EQ(terminal.exitStatus, 0);
  EXPECT_EQ(terminal.standardOutput, "");
  ExpectTerminalHandedBack(terminal);
}

// A reinstallation meets every file of the first: yes, no and all, each as the operator says.
TEST_F(ModuleArchive, AReinstallationAsksBeforeEachFileItWouldReplace) {
  ASSERT_NO_FATAL_FAILURE(InstallUpToTheArchive(terminal, host, 1));
  ASSERT_TRUE(Prompted(terminal, "DUSKFANG.CFG" + kReplaceQuestion));
  Type(terminal, "y");
  ASSERT_TRUE(PausedAfter(terminal, "  Unpacking README.TXT"));
  Type(terminal, " ");
  files.WriteFile("DUSKFANG.DOC", "changed by hand");
  WriteFileBytes(module + "/DUSKFANG.DOC", "changed by hand");
  WriteFileBytes(module + "/DUSKFANG.EXE", "an older program");

  ASSERT_NO_FATAL_FAILURE(InstallUpToTheArchive(terminal, host, 2));
  ASSERT_TRUE(Prompted(terminal, "DUSKFANG.EXE" + kReplaceQuestion));
  Type(terminal, "Y");
  ASSERT_TRUE(Prompted(terminal, "DUSKFANG.DOC" + kReplaceQuestion));
  Type(terminal, "N");
  ASSERT_TRUE(Prompted(terminal, "DUSKFANG.CFG" + kReplaceQuestion));
  Type(terminal, "a");
  ASSERT_TRUE(PausedAfter(terminal, "  Unpacking README.TXT"));
  EXPECT_EQ(RowsFromUnzipping(),
            (std::vector<std::string>{
                kUnzipping, "DUSKFANG.EXE" + kReplaceQuestion + "Y", "  Unpacking DUSKFANG.EXE",
                "DUSKFANG.DOC" + kReplaceQuestion + "N", "DUSKFANG.CFG" + kReplaceQuestion + "A",
                "  Unpacking DUSKFANG.CFG", "  Unpacking README.TXT", "", "Hit Any Key"}));
  EXPECT_EQ(FileBytes(module + "/DUSKFANG.EXE"), files.ReadFile("DUSKFANG.EXE"));
  EXPECT_EQ(FileBytes(module + "/DUSKFANG.DOC"), "changed by hand");
  EXPECT_EQ(FileBytes(module + "/DUSKFANG.CFG"), "SYSOPNAME \r\nBBSNAME \r\n");
  EXPECT_EQ(FileBytes(module + "/README.TXT"), files.ReadFile("README.TXT"));
  EXPECT_EQ(NamesIn(module), (std::set<std::string>{"DUSKFANG.CFG", "DUSKFANG.DOC", "DUSKFANG.EXE",
                                                    "DUSKINST.EXE", "DUSKZIP.EXE", "README.TXT"}));
  Type(terminal, " ");
  QuitAtTheMenu(terminal, 3);
  ExpectTerminalHandedBack(terminal);
}

// A damaged archive says so in one line, and the installation ends as any other.
TEST_F(ModuleArchive, ADamagedArchiveGivesOneLineAndTheInstallationEndsAsAlways) {
  const std::string whole = FileBytes(host + "/DUSKZIP.EXE");
  WriteFileBytes(host + "/DUSKZIP.EXE", whole.substr(0, whole.size() - 100));
  ASSERT_NO_FATAL_FAILURE(InstallUpToTheArchive(terminal, host, 1));
  ASSERT_TRUE(PausedAfter(terminal, kUnzipping));
  EXPECT_EQ(
      RowsFromUnzipping(),
      (std::vector<std::string>{kUnzipping, "Cannot unpack DUSKZIP.EXE - The archive is cut short",
                                "", "Hit Any Key"}));
  Type(terminal, " ");
  QuitAtTheMenu(terminal, 2);
  EXPECT_EQ(NamesIn(module),
            (std::set<std::string>{"DUSKFANG.CFG", "DUSKINST.EXE", "DUSKZIP.EXE"}));
}

}  // namespace
