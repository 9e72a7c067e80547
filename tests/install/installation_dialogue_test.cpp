// The new installation as the operator lives it: keys typed, the screen, the files left behind
// and the exit status, each scenario in a child process of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dialogue_files.h"
#include "install/new_installation.h"
#include "main/menu.h"
#include "support/dialogue_run.h"
#include "support/drive_mapping.h"
#include "support/installation.h"
#include "support/run_error_output.h"
#include "support/temp_tree.h"

namespace {

// DUSKFANG.CFG as the default answers of InstallationKeys produce it: keyword, blank, answer, CR
// LF. An empty donor leaves the DONATE line out, while an empty BBS name still gets its line.
const std::string kConfiguration =
    "SYSOPNAME Jo Bloggs\r\nBBSNAME The Board\r\nDONATE Ann Other\r\n";

// Where drive D: is rooted for a scenario; set before the child is forked.
std::string gDriveDRoot;

// Runs inside the child. It takes no argument, so the root of D: arrives through gDriveDRoot; the
// mapping has to be in place before the dialogue reads an answer that names the drive.
void InstallWithDriveD() {
  MapDriveForTest('D', gDriveDRoot.c_str());
  NewInstallation();
}

void Install() {
  NewInstallation();
}

struct InstallationTest : testing::Test {
  void SetUp() override { PrepareHost(tree, "LORD"); }

  // Everything a finished installation leaves in LORD, checked file by file.
  void ExpectInstalled(const std::string& configuration, int entries) {
    EXPECT_EQ(tree.ReadFile("LORD/DUSKFANG/DUSKFANG.CFG"), configuration);
    std::string list = kOtherModules;
    // An installation appends its entry without regard to an earlier one, so `entries` is the
    // number of installations that have run on this host.
    for (int i = 0; i < entries; ++i) list += kEntry;
    EXPECT_EQ(tree.ReadFile("LORD/3RDPARTY.DAT"), list);
    EXPECT_FALSE(tree.Exists("LORD/3RDPARTY.TMP"));
    EXPECT_FALSE(tree.Exists("LORD/DUSKZIP.EXE"));
    EXPECT_FALSE(tree.Exists("LORD/DUSKINST.EXE"));
    EXPECT_EQ(tree.ReadFile("LORD/DUSKFANG/DUSKINST.EXE"), kInstallerBytes);
    // The record proves that the archive ran, that DUSKFANG was its current directory, and that it
    // got no arguments (the 0).
    EXPECT_EQ(ArchiveRecord(tree, "LORD/DUSKFANG"), tree.Path("LORD/DUSKFANG") + "\n0\n");
  }

  TempTree tree;
};

TEST_F(InstallationTest, InstallsForEveryFormOfTheHostDirectoryAnswer) {
  // `start` and `answer` together have to lead to LORD. From the tree's root the answer LORD
  // reaches it; started inside LORD, an empty answer stays there.
  const struct {
    const char* what;
    std::string start;   // where the installer is started, relative to the tree
    std::string answer;  // "@" stands for the tree's DOS path
    bool reuseModuleDirectory;
  } cases[] = {
      {"absolute", "", "@\\LORD", false},
      {"relative", "", "LORD", false},
      {"empty", "LORD", "", false},
      {"drive letter alone", "", "D:", false},
      {"other drive, lower case", "", "d:\\lord", false},
      {"absolute, module directory there", "", "@\\LORD", true},
      {"relative, module directory there", "", "LORD", true},
      {"empty, module directory there", "LORD", "", true},
      {"drive letter alone, module directory there", "", "D:", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An installation moves the programs away and lengthens the host list, so each case needs a
    // host of its own; the fixture's tree stays unused here.
    TempTree fresh;
    PrepareHost(fresh, "LORD");
    if (c.reuseModuleDirectory) {
      fresh.MakeDirectory("LORD/DUSKFANG");
      fresh.WriteFile("LORD/DUSKFANG/KEEP.ME", "kept");
    }
    std::string answer = c.answer;
    if (!answer.empty() && answer[0] == '@') answer = fresh.DosPath() + answer.substr(1);
    // D: alone names no directory on the drive, so LORD itself becomes its root. For d:\lord the
    // root is the tree, and the lower-case name must still find LORD. The other answers do not use
    // the drive.
    gDriveDRoot = c.answer == "D:" ? fresh.Path("LORD") : fresh.Path();
    DialogueResult result =
        RunDialogue(fresh.Path(c.start), InstallationKeys(answer), InstallWithDriveD);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(fresh.ReadFile("LORD/DUSKFANG/DUSKFANG.CFG"), kConfiguration);
    EXPECT_EQ(fresh.ReadFile("LORD/3RDPARTY.DAT"), kOtherModules + kEntry);
    EXPECT_FALSE(fresh.Exists("LORD/DUSKZIP.EXE"));
    EXPECT_EQ(fresh.ReadFile("LORD/DUSKFANG/DUSKINST.EXE"), kInstallerBytes);
    EXPECT_EQ(ArchiveRecord(fresh, "LORD/DUSKFANG"), fresh.Path("LORD/DUSKFANG") + "\n0\n");
    std::vector<std::string> rows = ScreenRows(result.screen);
    // An existing module directory is first reported as an error and then accepted: both lines
    // appear once, and the installation still completes with status 0.
    EXPECT_EQ(Count(rows, "ERROR CREATING DUSKFANG"), c.reuseModuleDirectory ? 1 : 0);
    EXPECT_EQ(Count(rows, "ERROR Fixed..."), c.reuseModuleDirectory ? 1 : 0);
    if (c.reuseModuleDirectory) {
      EXPECT_EQ(fresh.ReadFile("LORD/DUSKFANG/KEEP.ME"), "kept");
    }
  }
}

// The host directory answer holds 80 characters: of an 81-character answer only the first 80
// are looked up. Here they name LORD, while all 81 would name LORDX, which is not there.
TEST_F(InstallationTest, AnAnswerOf81CharactersInstallsWhereItsFirst80Name) {
  std::string first80;
  while (first80.size() < 76) first80 += ".\\";
  first80 += "LORD";
  ASSERT_EQ(first80.size(), 80u);
  DialogueResult result = RunDialogue(tree.Path(), InstallationKeys(first80 + "X"), Install);
  ASSERT_EQ(Find(ScreenRows(result.screen), "INVALID DIRECTORY"), -1)
      << "an 81-character answer must be cut to its first 80 characters, which name LORD";
  ASSERT_EQ(result.exitStatus, 0);
  ExpectInstalled(kConfiguration, 1);
}

// The command interpreter is asked to move the archive first, then the installer; each move
// shows its line right below the answer.
TEST_F(InstallationTest, MovesDuskzipFirstThenDuskinst) {
  // Keys for one answer: the child ends at the next question, with the moves done and their lines
  // still on the screen.
  DialogueResult result = RunDialogue(tree.Path(), Keys("LORD\r"), Install);
  ASSERT_EQ(result.exitStatus, kKeysRanDryStatus);
  std::vector<std::string> rows = ScreenRows(result.screen);
  const int answer = Find(rows, "Please Enter Your LORD Directory (C:\\BBS\\LORD) : LORD");
  ASSERT_GE(answer, 0);
  ASSERT_LE(answer + 3, static_cast<int>(rows.size()));
  const std::vector<std::string> moves = {"DUSKZIP.EXE moved to DUSKFANG\\DUSKZIP.EXE",
                                          "DUSKINST.EXE moved to DUSKFANG\\DUSKINST.EXE"};
  EXPECT_EQ(std::vector<std::string>(rows.begin() + answer + 1, rows.begin() + answer + 3), moves)
      << "the two moves must come in this order: DUSKZIP.EXE, then DUSKINST.EXE";
}

TEST_F(InstallationTest, ShowsTheIntroductionQuestionsAndAnswersInTheirColours) {
  // No keys for the first pause: the child ends there, with the screen as the pause found it.
  DialogueResult result =
      RunDialogue(tree.Path(), Keys("LORD\rJo Bloggs\rThe Board\rAnn Other\r"), Install);
  ASSERT_EQ(result.exitStatus, kKeysRanDryStatus);
  std::vector<std::string> rows = ScreenRows(result.screen);
  const std::vector<std::string> introduction = {
      "",
      "      This is the program that will create your CFG file for DUSKFANG.EXE",
      "      to use. Be SURE that you only use this program to make ANY changes to",
      "      these files.",
      "      New Installations should have all the files in your LORD directory.",
      "      This program then will create its own directory called DUSKFANG and",
      "      Then this program must be run while in that directory.",
      "",
      "Please Enter Your LORD Directory (C:\\BBS\\LORD) : LORD",
  };
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 9), introduction);
  int questions = Find(rows, "Please answer ALL the questions:");
  ASSERT_GT(questions, 9);
  const std::vector<std::string> dialogue = {
      "Please answer ALL the questions:",
      "",
      "Enter SysOp Name (First & Last): Jo Bloggs",
      "Enter BBS Name         : The Board",
      "",
      "Enter Name Of Donating User (First & Last): Ann Other",
      "      CFG file is written.  Now editing 3RDPARTY.DAT",
      "",
      "Hit Any Key",
  };
  EXPECT_EQ(std::vector<std::string>(rows.begin() + questions, rows.begin() + questions + 9),
            dialogue);
  EXPECT_EQ(rows[questions - 1], "");
  // Hit Any Key stands on row questions + 8 and ends its line, so the pause waits at the start of
  // the next row.
  EXPECT_EQ(result.screen.cursorRow, questions + 9);
  EXPECT_EQ(result.screen.cursorColumn, 0);
  const int sysOp = questions + 2;
  const int bbs = questions + 3;
  const int donor = questions + 5;
  EXPECT_EQ(Colour(result.screen, 1, 6), 3);
  EXPECT_EQ(Colour(result.screen, 8, 0), 3);
  // The prompt and its closing blank take columns 0 to 48, so 49 is the L of LORD. This answer
  // keeps its question's colour, unlike the three below.
  EXPECT_EQ(Colour(result.screen, 8, 49), 3);  // the host directory answer
  EXPECT_EQ(Colour(result.screen, sysOp, 0), 3);
  EXPECT_EQ(Colour(result.screen, sysOp, 33), 2);  // the answer
  EXPECT_EQ(Colour(result.screen, bbs, 0), 3) << "the BBS question";
  // Column 23 is the colon and 25 the first letter of the answer, so the colour has to change
  // between them.
  EXPECT_EQ(Colour(result.screen, bbs, 23), 3) << "the BBS question";
  EXPECT_EQ(Colour(result.screen, bbs, 25), 2) << "the BBS answer";
  EXPECT_EQ(Colour(result.screen, donor, 0), 3);
  EXPECT_EQ(Colour(result.screen, donor, 44), 2);
  EXPECT_EQ(Colour(result.screen, donor + 1, 6), 3);
  EXPECT_EQ(Colour(result.screen, donor + 3, 0), 15);
  // Written before the pause, the host list still untouched.
  EXPECT_EQ(tree.ReadFile("LORD/DUSKFANG/DUSKFANG.CFG"), kConfiguration);
  EXPECT_EQ(tree.ReadFile("LORD/3RDPARTY.DAT"), kOtherModules);
}

TEST_F(InstallationTest, EndsWithTheUnpackingAndAPauseInTheModuleDirectory) {
  DialogueResult result = RunDialogue(tree.Path(), InstallationKeys("LORD"), Install);
  ASSERT_EQ(result.exitStatus, 0);
  ExpectInstalled(kConfiguration, 1);
  std::vector<std::string> rows = ScreenRows(result.screen);
  // The pause leaves the cursor on the row below Hit Any Key. Counting up from there finds the
  // ending however many rows stand above it: its five rows are below - 5 to below - 1.
  const int below = result.screen.cursorRow;
  ASSERT_GE(below, 5);
  const std::vector<std::string> ending = {"             ALL DONE!!...", "", "UnZipping Files...",
                                           "", "Hit Any Key"};
  EXPECT_EQ(std::vector<std::string>(rows.begin() + below - 5, rows.begin() + below), ending);
  EXPECT_EQ(Colour(result.screen, below - 5, 13), 3);
  EXPECT_EQ(Colour(result.screen, below - 1, 0), 15);
}

TEST_F(InstallationTest, AnswersAreCutToFortyCharactersAndAnEmptyDonorLeavesTwoLines) {
  // No character repeats, so the place of the cut shows: 26 capitals and 14 small letters make 40,
  // and the saved name must end in n.
  const std::string long45 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs";
  DialogueResult result =
      RunDialogue(tree.Path(), InstallationKeys("LORD", long45, "", ""), Install);
  ASSERT_EQ(result.exitStatus, 0);
  ExpectInstalled("SYSOPNAME " + long45.substr(0, 40) + "\r\nBBSNAME \r\n", 1);
}

TEST_F(InstallationTest, TheSecondInstallationRewritesTheAnswersAndAddsASecondEntry) {
  static std::string host;
  // An absolute answer names LORD wherever the first installation left the current directory.
  host = tree.DosPath("LORD");
  // Both installations run in one child through the menu. The second finds the module directory
  // made and the programs already moved, and must still finish.
  KeyScript keys = Keys("1") + InstallationKeys(host) + Keys("1") +
                   InstallationKeys(host, "Sam Second", "Other Board", "") + Keys("Q");
  DialogueResult result = RunDialogue(tree.Path(), keys, MainMenu);
  ASSERT_EQ(result.exitStatus, 0);
  // The second run names no donor, so a DONATE line left from the first would show that the file
  // was not rewritten.
  ExpectInstalled("SYSOPNAME Sam Second\r\nBBSNAME Other Board\r\n", 2);
}

TEST_F(InstallationTest, AnswerThatCannotBeEnteredEndsWithInvalidDirectory) {
  // A missing absolute path, a missing relative one, a path on a drive that Install does not map,
  // and that drive alone. One tree serves all four, since a refused answer must leave the host as
  // it was.
  for (const std::string& answer : {tree.DosPath("NOWHERE"), std::string("LORD\\NOWHERE"),
                                    std::string("Q:\\BBS\\LORD"), std::string("Q:")}) {
    SCOPED_TRACE(answer);
    DialogueResult result = RunDialogue(tree.Path(), Keys(answer + "\r"), Install);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "");
    std::vector<std::string> rows = ScreenRows(result.screen);
    int invalid = Find(rows, "INVALID DIRECTORY");
    ASSERT_GE(invalid, 0);
    EXPECT_EQ(rows[invalid + 1], "Run Config Again...");
    EXPECT_EQ(Colour(result.screen, invalid, 0), 2);
    EXPECT_EQ(Colour(result.screen, invalid + 1, 0), 2);
    EXPECT_EQ(result.screen.cursorRow, invalid + 2);
    EXPECT_FALSE(tree.Exists("LORD/DUSKFANG"));
    EXPECT_FALSE(tree.Exists("DUSKFANG"));
    EXPECT_TRUE(tree.Exists("LORD/DUSKZIP.EXE"));
  }
}

TEST_F(InstallationTest, AModuleDirectoryThatCanNeitherBeMadeNorEnteredHalts) {
  // A plain file with the directory's name makes both the creation and the change into it fail.
  // The programs have not been moved at that point, so the host stays complete.
  tree.WriteFile("LORD/DUSKFANG", "a file in the way");
  DialogueResult result = RunDialogue(tree.Path(), Keys("LORD\r"), Install);
  EXPECT_EQ(result.exitStatus, 0);
  std::vector<std::string> rows = ScreenRows(result.screen);
  int error = Find(rows, "ERROR CREATING DUSKFANG");
  ASSERT_GE(error, 0);
  EXPECT_EQ(rows[error + 1], "HALTING....");
  EXPECT_EQ(Colour(result.screen, error, 0), 3);
  EXPECT_EQ(Colour(result.screen, error + 1, 0), 3);
  EXPECT_EQ(tree.ReadFile("LORD/DUSKFANG"), "a file in the way");
  EXPECT_TRUE(tree.Exists("LORD/DUSKZIP.EXE"));
  EXPECT_EQ(tree.ReadFile("LORD/3RDPARTY.DAT"), kOtherModules);
}

TEST_F(InstallationTest, AMissingHostListStopsAfterTheConfigurationBeforeTheArchive) {
  ASSERT_EQ(unlink(tree.Path("LORD/3RDPARTY.DAT").c_str()), 0);
  DialogueResult result = RunDialogue(tree.Path(), InstallationKeys("LORD"), Install);
  // Unlike a refused answer, which ends with 0, the missing list ends in a run error reported on
  // standard output.
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(IsRunErrorReport(result.standardOutput, 2, "0004:0001")) << result.standardOutput;
  EXPECT_EQ(tree.ReadFile("LORD/DUSKFANG/DUSKFANG.CFG"), kConfiguration);
  EXPECT_FALSE(tree.Exists("LORD/3RDPARTY.DAT"));
  EXPECT_FALSE(tree.Exists("LORD/3RDPARTY.TMP"));
  EXPECT_FALSE(tree.Exists("LORD/DUSKFANG/ZIPRAN.TXT"));
  // The archive was moved before the questions but has not run: the host list is rewritten between
  // the configuration and the unpacking, so a stop there leaves it packed in DUSKFANG.
  EXPECT_TRUE(tree.Exists("LORD/DUSKFANG/DUSKZIP.EXE"));
}

}  // namespace
