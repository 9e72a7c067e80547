// The uninstall as the operator lives it, from the directories it may be started in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_files.h"
#include "install/uninstall.h"
#include "main/menu.h"
#include "support/dialogue_run.h"
#include "support/installation.h"
#include "support/run_error_output.h"
#include "support/temp_tree.h"

namespace {

// Used as a line of its own, to show that the command line is removed even without the rest of an
// entry around it.
const std::string kCommand = "DUSKFANG\\DUSKFANG.EXE /N* /E";

void RunUninstall() {
  Uninstall();
}

// The module directory lies one level below the host directory that holds the list. The
// configuration is there so that tests can see the uninstall leave it as it was.
struct UninstallTest : testing::Test {
  void SetUp() override {
    PrepareHost(tree, "BBS/LORD");
    tree.MakeDirectory("BBS/LORD/DUSKFANG");
    tree.WriteFile("BBS/LORD/DUSKFANG/DUSKFANG.CFG", "SYSOPNAME Jo\r\nBBSNAME B\r\n");
  }
  TempTree tree;
};

TEST_F(UninstallTest, FromTheModuleDirectoryEveryEntryLineLeavesTheHostList) {
  // `left` is the whole list after the rewrite. Lines that stay are written anew with CR LF, so
  // "X" ended by a CR and "Y" without any line end both gain one, and a closing Ctrl-Z is dropped.
  const struct {
    const char* what;
    std::string list;
    std::string left;
  } cases[] = {
      {"entries among other lines", kEntry + "X\r\n" + kOtherModules + kEntry,
       "X\r\n" + kOtherModules},
      {"a lone command line, CR only", "X\r" + kCommand + "\rY", "X\r\nY\r\n"},
      {"no entry", kOtherModules + "\x1a", kOtherModules},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree.WriteFile("BBS/LORD/3RDPARTY.DAT", c.list);
    // The single key answers "Hit Any Key".
    DialogueResult result = RunDialogue(tree.Path("BBS/LORD/DUSKFANG"), Keys("x"), RunUninstall);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(tree.ReadFile("BBS/LORD/3RDPARTY.DAT"), c.left);
    EXPECT_FALSE(tree.Exists("BBS/LORD/3RDPARTY.TMP"));
    EXPECT_EQ(tree.ReadFile("BBS/LORD/DUSKFANG/DUSKFANG.CFG"), "SYSOPNAME Jo\r\nBBSNAME B\r\n");
    const std::vector<std::string> screen = {
        "",
        "This will remove all traces of DuskFang from your 3RDPARTY.DAT!",
        "",
        "",
        "Hit Any Key",
        ""};
    // Rows count from 0 here: the notice is row 1, the prompt row 4, and the cursor rests on row 5
    // below it.
    std::vector<std::string> rows = ScreenRows(result.screen);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 6), screen);
    EXPECT_EQ(Colour(result.screen, 1, 0), 3);
    EXPECT_EQ(Colour(result.screen, 4, 0), 15);
    EXPECT_EQ(result.screen.cursorRow, 5);
  }
}

TEST_F(UninstallTest, AfterAnInstallationInTheSameRunTheListIsAsBefore) {
  static std::string host;
  host = tree.DosPath("BBS/LORD");
  // 1 installs with the host path and three answers, 3 uninstalls, and Q leaves. No directory is
  // typed for the uninstall: it finds the list because the installation leaves the module
  // directory current.
  KeyScript keys = Keys("1" + host + "\rJo\rBoard\rAnn\rxy") + Keys("3x") + Keys("Q");
  tree.WriteFile("BBS/LORD/3RDPARTY.DAT", kOtherModules);
  DialogueResult result = RunDialogue(tree.Path(), keys, MainMenu);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(tree.ReadFile("BBS/LORD/3RDPARTY.DAT"), kOtherModules);
  EXPECT_EQ(tree.ReadFile("BBS/LORD/DUSKFANG/DUSKFANG.CFG"),
            "SYSOPNAME Jo\r\nBBSNAME Board\r\nDONATE Ann\r\n");
}

// The uninstall moves up one directory and stays there. The first one goes from DUSKFANG to LORD,
// the second from LORD to BBS, so each cleans a different list.
TEST_F(UninstallTest, ChosenTwiceTheSecondWorksOneLevelHigher) {
  tree.WriteFile("BBS/LORD/3RDPARTY.DAT", kOtherModules + kEntry);
  tree.WriteFile("BBS/3RDPARTY.DAT", kEntry + "UPPER\r\n");
  DialogueResult result = RunDialogue(tree.Path("BBS/LORD/DUSKFANG"), Keys("3x3xQ"), MainMenu);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(tree.ReadFile("BBS/LORD/3RDPARTY.DAT"), kOtherModules);
  EXPECT_EQ(tree.ReadFile("BBS/3RDPARTY.DAT"), "UPPER\r\n");
}

// Started in LORD, the uninstall looks for the list in BBS, where there is none. It must stop
// without making a list or a temporary file there, and LORD's own list keeps its entry.
TEST_F(UninstallTest, FromTheHostDirectoryItStopsWithCode2AndChangesNothing) {
  tree.WriteFile("BBS/LORD/3RDPARTY.DAT", kOtherModules + kEntry);
  DialogueResult result = RunDialogue(tree.Path("BBS/LORD"), Keys("x"), RunUninstall);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(IsRunErrorReport(result.standardOutput, 2, "0004:0001")) << result.standardOutput;
  EXPECT_EQ(tree.ReadFile("BBS/LORD/3RDPARTY.DAT"), kOtherModules + kEntry);
  EXPECT_FALSE(tree.Exists("BBS/3RDPARTY.TMP"));
  EXPECT_FALSE(tree.Exists("BBS/3RDPARTY.DAT"));
}

// The root has no directory above it, so the move up fails. The notice is already on the screen by
// then, which shows that it is drawn before the directory changes.
TEST_F(UninstallTest, FromARootDirectoryItStopsWithCode3) {
  DialogueResult result = RunDialogue("/", Keys("x"), RunUninstall);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_TRUE(IsRunErrorReport(result.standardOutput, 3, "0007:0001")) << result.standardOutput;
  EXPECT_EQ(RowText(result.screen, 1),
            "This will remove all traces of DuskFang from your 3RDPARTY.DAT!");
}

}  // namespace
