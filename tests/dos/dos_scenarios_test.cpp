// DUSKINST.EXE on DOS (DOSBox): the menu, the ends, a whole installation and an uninstall. The
// files it writes are compared with the fixtures that the native end-to-end tests check too.
#include <gtest/gtest.h>

#include "dos/dos_box.h"
#include "dos/dos_host.h"
#include "support/run_error_output.h"

namespace {

constexpr int kGreen = 0x02;
constexpr int kCyan = 0x03;
constexpr int kBrightWhite = 0x0F;

TEST(DosMenu, QEndsWithStatusZeroAndLeavesTheMenuInItsColours) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run = RunInstaller(tree, "\\LORD", Typed("q"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_TRUE(run.vectorsKept);
  ExpectTheMenuScreen(run);
}

// Page Down (scan code 51h, "Q") and Alt+F10 (71h, "q") end the program after one redraw;
// the grey Page Down of the cursor block arrives as E0h and counts as an extended key too.
TEST(DosMenu, AnExtendedKeyGivesZeroThenItsScanCode) {
  const std::string keys[] = {ExtendedKey(0x51), ExtendedKey(0x71), GreyKey(0x51)};
  for (const std::string& key : keys) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(key[0])));
    DosTree tree;
    DeliverHost(tree, true);
    const DosOutcome run = RunInstaller(tree, "\\LORD", key);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.cursorRow, 8);
    EXPECT_EQ(run.cursorColumn, 49);
  }
}

TEST(DosMenu, CtrlBreakEndsWithStatus255AndHandsBackTheBreakVector) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run = RunInstaller(tree, "\\LORD", CtrlBreak());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(run.vectorsKept);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(ScreenRow(run, 9), std::string(28, ' ') + "Q. Get Outta' Here...^C");
  EXPECT_EQ(run.cursorRow, 9);
  EXPECT_EQ(run.cursorColumn, 0);
}

// The keys typed after Ctrl-Break are dropped with it, none left waiting when the program ends.
TEST(DosMenu, CtrlBreakDropsTheKeysTypedAhead) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run = RunInstaller(tree, "\\LORD", CtrlBreak() + Typed("1q"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 255);
  EXPECT_FALSE(run.keysLeft);
}

// Ctrl-C typed is read through the BIOS as the character 3 alone, no break: at the menu it is a
// key that is no choice, so the menu is drawn again and Q still ends the program.
TEST(DosMenu, CtrlCTypedIsTheCharacter3AndNoBreak) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run = RunInstaller(tree, "\\LORD", Typed("\x03q"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.vectorsKept);
  ExpectTheMenuScreen(run);
}

// A graphics mode a program before left behind: the installer shows its 80x25 colour text.
TEST(DosConsole, AGraphicsModeLeftBehindIsReplacedByColourText) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run = RunInstaller(tree, "\\LORD", Typed("q"), WithScreenBefore("G"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.videoMode, 3);
  ExpectTheMenuScreen(run);
}

// The colour under the cursor at the start, blinking yellow on blue, gives the whole run its blue
// background, without the blink.
TEST(DosConsole, TheColourUnderTheCursorGivesTheRunItsBackground) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run = RunInstaller(tree, "\\LORD", Typed("q"), WithScreenBefore("B"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.videoMode, 3);
  ExpectTheMenuScreen(run, 1);
}

TEST(DosInstallation, InstallsIntoTheHostDirectoryAndLeavesTheArchiveTheRestOfMemory) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run =
      RunInstaller(tree, "\\LORD", InstallationKeys("C:\\LORD") + Typed("  q"), WithBaseline());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.directory, "C:\\LORD\\DUSKFANG");
  EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/3RDPARTY.DAT")), Fixture("after_install/3RDPARTY.DAT"));
  EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/DUSKFANG/DUSKFANG.CFG")),
            Fixture("after_install/DUSKFANG.CFG"));
  EXPECT_FALSE(PathExists(OnDriveC(tree, "LORD/3RDPARTY.TMP")));
  EXPECT_FALSE(PathExists(OnDriveC(tree, "LORD/DUSKINST.EXE")));
  EXPECT_FALSE(PathExists(OnDriveC(tree, "LORD/DUSKZIP.EXE")));
  EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/DUSKFANG/DUSKINST.EXE")), FileBytes(DUSKINST_EXE));

  // The archive ran once directly and once from the installer, in the module directory, and
  // then found all memory but the installer's program block and environment block, each with
  // its header paragraph; the program block holds at least the program prefix, the image and
  // the stack's margin above the start-up code.
  ASSERT_EQ(run.archiveRuns.size(), 2u);
  const ArchiveRun& direct = run.archiveRuns[0];
  const ArchiveRun& started = run.archiveRuns[1];
  EXPECT_EQ(direct.directory, "C:\\LORD");
  EXPECT_EQ(started.directory, "C:\\LORD\\DUSKFANG");
  EXPECT_EQ(direct.freeParagraphs - started.freeParagraphs,
            started.starterParagraphs + 1 + started.environmentParagraphs + 1);
  EXPECT_GE(started.starterParagraphs * 16,
            static_cast<long>(0x100 + FileBytes(DUSKINST_EXE).size()) + kStackMargin);
}

// The module directory exists already: creating it fails, it is entered and used as it is, the
// moves find nothing left to move and a second entry is appended.
TEST(DosInstallation, SecondInstallationReusesTheModuleDirectory) {
  DosTree tree;
  DeliverInstaller(tree, "LORD");
  PutFile(OnDriveC(tree, "LORD/3RDPARTY.DAT"), Fixture("after_install/3RDPARTY.DAT"));
  PutFile(OnDriveC(tree, "LORD/DUSKFANG/DUSKFANG.CFG"), Fixture("after_install/DUSKFANG.CFG"));
  const DosOutcome run =
      RunInstaller(tree, "\\LORD", Typed("1C:\\LORD\rCy Vance\rThe Night Owl\r\r  q"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.directory, "C:\\LORD\\DUSKFANG");
  EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/3RDPARTY.DAT")),
            Fixture("after_second_install/3RDPARTY.DAT"));
  EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/DUSKFANG/DUSKFANG.CFG")),
            Fixture("after_second_install/DUSKFANG.CFG"));
}

TEST(DosInstallation, UninstallFromTheModuleDirectoryTakesTheEntryOut) {
  DosTree tree;
  PutFile(OnDriveC(tree, "LORD/3RDPARTY.DAT"), Fixture("after_install/3RDPARTY.DAT"));
  PutFile(OnDriveC(tree, "LORD/DUSKFANG/DUSKINST.EXE"), FileBytes(DUSKINST_EXE));
  PutFile(OnDriveC(tree, "LORD/DUSKFANG/DUSKFANG.CFG"), Fixture("after_install/DUSKFANG.CFG"));
  const DosOutcome run = RunInstaller(tree, "\\LORD\\DUSKFANG", Typed("3 q"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.directory, "C:\\LORD");
  EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/3RDPARTY.DAT")),
            Fixture("after_uninstall/3RDPARTY.DAT"));
  EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/DUSKFANG/DUSKFANG.CFG")),
            Fixture("after_install/DUSKFANG.CFG"));
}

TEST(DosInstallation, MissingHostListStopsWithRunError2AfterTheConfiguration) {
  DosTree tree;
  DeliverHost(tree, false);
  const DosOutcome run = RunInstaller(tree, "\\LORD", InstallationKeys("C:\\LORD") + Typed(" "));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(IsRunErrorReport(run.standardOutput, 2, "0004:0001")) << run.standardOutput;
  EXPECT_TRUE(run.vectorsKept);
  EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/DUSKFANG/DUSKFANG.CFG")),
            Fixture("after_install/DUSKFANG.CFG"));
  EXPECT_FALSE(PathExists(OnDriveC(tree, "LORD/3RDPARTY.DAT")));
  EXPECT_FALSE(PathExists(OnDriveC(tree, "LORD/3RDPARTY.TMP")));
  EXPECT_TRUE(run.archiveRuns.empty());  // the archive is not run after the stop
}

// A host directory that cannot be entered: the dead end, with status 0 and nothing created.
// The drive an answer names stays current, also when its directory is missing.
TEST(DosInstallation, InvalidDirectoryEndsWithStatusZeroAndCreatesNothing) {
  struct Case {
    const char* answer;
    const char* directoryAfter;
  } cases[] = {
      {"C:\\NOWHERE", "C:\\LORD"},
      {"D:\\BBS\\LORD", "D:\\"},
      {"Q:\\LORD", "C:\\LORD"},  // no drive Q:
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    DosTree tree;
    DeliverHost(tree, true);
    const DosOutcome run = RunInstaller(tree, "\\LORD", Typed(std::string("1") + c.answer + "\r"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.directory, c.directoryAfter);
    EXPECT_EQ(run.standardOutput, "");
    int row = 1;
    while (row < 25 && ScreenRow(run, row) != "INVALID DIRECTORY") ++row;
    ASSERT_LT(row, 25);
    EXPECT_EQ(ScreenRow(run, row + 1), "Run Config Again...");
    EXPECT_EQ(AttributeAt(run, row, 1), kGreen);
    EXPECT_EQ(AttributeAt(run, row + 1, 1), kGreen);
    EXPECT_FALSE(PathExists(OnDriveC(tree, "LORD/DUSKFANG")));
    EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/3RDPARTY.DAT")), Fixture("host/3RDPARTY.DAT"));
  }
}

// An answer longer than the row wraps onto the next one in the answer's colour, and only its
// first 80 characters are used.
TEST(DosInstallation, ALongAnswerWrapsOnTheScreenAndIsCutTo80Characters) {
  DosTree tree;
  DeliverHost(tree, true);
  const std::string answer = "C:\\" + std::string(87, 'X');
  const DosOutcome run = RunInstaller(tree, "\\LORD", Typed("1" + answer + "\r"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  const std::string question = "Please Enter Your LORD Directory (C:\\BBS\\LORD) : ";
  int row = 1;
  while (row < 25 && ScreenRow(run, row).rfind(question, 0) != 0) ++row;
  ASSERT_LT(row, 24);
  EXPECT_EQ(ScreenRow(run, row), question + answer.substr(0, 80 - question.size()));
  EXPECT_EQ(ScreenRow(run, row + 1), answer.substr(80 - question.size()));
  EXPECT_EQ(AttributeAt(run, row + 1, 1), kCyan);
  EXPECT_EQ(ScreenRow(run, row + 2), "INVALID DIRECTORY");
}

// The second pause of an installation stands on the last row; Ctrl-Break there writes "^C" and a
// line end, which scrolls the screen up by one row, the new row blank in the colour in force (15).
TEST(DosInstallation, OutputBelowTheLastRowScrollsInTheCurrentColour) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run =
      RunInstaller(tree, "\\LORD", InstallationKeys("C:\\LORD") + Typed(" ") + CtrlBreak());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(ScreenRow(run, 1),
            "      This is the program that will create your CFG file for DUSKFANG.EXE");
  EXPECT_EQ(ScreenRow(run, 23), "Hit Any Key");
  EXPECT_EQ(ScreenRow(run, 24), "^C");
  EXPECT_EQ(AttributeAt(run, 24, 1), kBrightWhite);
  EXPECT_EQ(AttributeAt(run, 24, 80), kCyan);  // blanked by the clear, in colour 3
  EXPECT_EQ(ScreenRow(run, 25), "");
  for (int column = 1; column <= 80; ++column)
    EXPECT_EQ(AttributeAt(run, 25, column), kBrightWhite) << "column " << column;
  EXPECT_EQ(run.cursorRow, 24);
  EXPECT_EQ(run.cursorColumn, 0);
}

}  // namespace
