// DUSKINST.EXE on FreeDOS under QEMU, keys through the machine's own keyboard: a whole
// installation, an uninstall, the device errors a floppy gives, the Ctrl-Break key, keys typed
// ahead, and the operator's view when the command interpreter has no MOVE.
#include <gtest/gtest.h>

#include <iostream>

#include "dos/dos_host.h"
#include "dos/freedos_machine.h"
#include "support/run_error_output.h"

namespace {

const char kMenuEnd[] = "Get Outta' Here...";
const char kHostQuestion[] = "Please Enter Your LORD Directory (C:\\BBS\\LORD) : ";
const char kPause[] = "Hit Any Key";

class FreeDos : public testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = FreeDosMissing();
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
  FreeDosMachine machine;
};

// The characters of a screen's cells.
std::string Characters(const std::string& cells) {
  std::string text;
  for (size_t at = 0; at < cells.size(); at += 2) text += cells[at];
  return text;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// DOS asked the operator nothing: none of its device-error choices shows.
void ExpectNoDosQuestion(const std::string& screen) {
  for (const char* question : {"Abort", "Retry", "Fail"})
    EXPECT_EQ(screen.find(question), std::string::npos) << question << " in:\n" << screen;
}

// The host floppy after an installation, as the whole-installation scenario leaves it.
void PutInstalledTree(const FreeDosMachine& machine) {
  PutOnHostFloppy(machine, "LORD/3RDPARTY.DAT", Fixture("after_install/3RDPARTY.DAT"));
  PutOnHostFloppy(machine, "LORD/DUSKFANG/DUSKINST.EXE", FileBytes(DUSKINST_EXE));
  PutOnHostFloppy(machine, "LORD/DUSKFANG/DUSKZIP.EXE", FileBytes(DOS_TOOLS "/DUSKZIP.EXE"));
  PutOnHostFloppy(machine, "LORD/DUSKFANG/DUSKFANG.CFG", Fixture("after_install/DUSKFANG.CFG"));
}

// Menu choice 1 and the host directory, then the three answers of the fixtures, each typed
// once its question shows.
void AnswerTheInstallation(FreeDosMachine& machine) {
  ASSERT_TRUE(WaitForText(machine, kMenuEnd));
  Type(machine, "1");
  ASSERT_TRUE(WaitForText(machine, kHostQuestion));
  Type(machine, "B:\\LORD\r");
  ASSERT_TRUE(WaitForText(machine, "Enter SysOp Name (First & Last): "));
  Type(machine, "Ada Quill\r");
  ASSERT_TRUE(WaitForText(machine, "Enter BBS Name         : "));
  Type(machine, "The Lantern Board\r");
  ASSERT_TRUE(WaitForText(machine, "Enter Name Of Donating User (First & Last): "));
  Type(machine, "Bo Rook\r");
}

void InstallUpToThePause(FreeDosMachine& machine) {
  ASSERT_NO_FATAL_FAILURE(AnswerTheInstallation(machine));
  ASSERT_TRUE(WaitForText(machine, kPause));
}

// Once the job has returned to the menu: Q, and the run as the machine ends it.
DosOutcome QuitAtTheNextMenu(FreeDosMachine& machine) {
  if (WaitForText(machine, "1. New Installation")) Type(machine, "q");
  return FinishFreeDos(machine);
}

TEST_F(FreeDos, WholeInstallationLeavesTheArchiveDosVectorsAndTheRestOfMemory) {
  DeliverToHostFloppy(machine, true);
  FreeDosSetUp setUp;
  setUp.baseline = true;
  ASSERT_TRUE(StartFreeDos(machine, setUp));
  ASSERT_NO_FATAL_FAILURE(InstallUpToThePause(machine));
  Type(machine, " ");
  ASSERT_TRUE(WaitForText(machine, "UnZipping Files..."));
  Type(machine, " ");
  const DosOutcome run = QuitAtTheNextMenu(machine);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.directory, "B:\\LORD\\DUSKFANG");
  EXPECT_TRUE(run.vectorsKept);
  EXPECT_EQ(HostFloppyFile(machine, "LORD/3RDPARTY.DAT"), Fixture("after_install/3RDPARTY.DAT"));
  EXPECT_EQ(HostFloppyFile(machine, "LORD/DUSKFANG/DUSKFANG.CFG"),
            Fixture("after_install/DUSKFANG.CFG"));
  EXPECT_EQ(HostFloppyFile(machine, "LORD/DUSKFANG/DUSKINST.EXE"), FileBytes(DUSKINST_EXE));
  EXPECT_EQ(HostFloppyFile(machine, "LORD/DUSKFANG/DUSKZIP.EXE"),
            FileBytes(DOS_TOOLS "/DUSKZIP.EXE"));
  for (const char* gone : {"LORD/DUSKINST.EXE", "LORD/DUSKZIP.EXE", "LORD/3RDPARTY.TMP"})
    EXPECT_FALSE(OnHostFloppy(machine, gone)) << gone;

  // Once directly, once from the installer: in the module directory, under DOS's own vectors,
  // with all memory but the installer's two blocks and their headers.
  ASSERT_EQ(run.archiveRuns.size(), 2u);
  const ArchiveRun& direct = run.archiveRuns[0];
  const ArchiveRun& started = run.archiveRuns[1];
  EXPECT_EQ(direct.directory, "B:\\LORD");
  EXPECT_EQ(started.directory, "B:\\LORD\\DUSKFANG");
  EXPECT_EQ(started.vectors, run.vectorsBefore);
  EXPECT_EQ(direct.freeParagraphs - started.freeParagraphs,
            started.starterParagraphs + 1 + started.environmentParagraphs + 1);
  std::cout << "free for the archive started by the installer: " << started.freeParagraphs * 16
            << " bytes, run directly: " << direct.freeParagraphs * 16 << " bytes\n";

  ExpectTheMenuScreen(run);  // the last menu
}

TEST_F(FreeDos, UninstallFromTheModuleDirectoryTakesTheEntryOut) {
  PutInstalledTree(machine);
  FreeDosSetUp setUp;
  setUp.startDirectory = "\\LORD\\DUSKFANG";
  ASSERT_TRUE(StartFreeDos(machine, setUp));
  ASSERT_TRUE(WaitForText(machine, kMenuEnd));
  Type(machine, "3");
  ASSERT_TRUE(WaitForText(machine, kPause));
  Type(machine, " ");
  const DosOutcome run = QuitAtTheNextMenu(machine);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.directory, "B:\\LORD");
  EXPECT_EQ(HostFloppyFile(machine, "LORD/3RDPARTY.DAT"), Fixture("after_uninstall/3RDPARTY.DAT"));
  EXPECT_EQ(HostFloppyFile(machine, "LORD/DUSKFANG/DUSKFANG.CFG"),
            Fixture("after_install/DUSKFANG.CFG"));
}

// Started from the module directory of an earlier installation on a write-protected floppy:
// the module directory is reused, the moves find nothing to move, and the configuration file
// cannot be created. DOS asks nothing; the installer stops with 150 and every file stays.
TEST_F(FreeDos, ReinstallationOntoAWriteProtectedFloppyStopsWith150) {
  PutInstalledTree(machine);
  FreeDosSetUp setUp;
  setUp.startDirectory = "\\LORD\\DUSKFANG";
  setUp.hostWriteProtected = true;
  ASSERT_TRUE(StartFreeDos(machine, setUp));
  ASSERT_NO_FATAL_FAILURE(AnswerTheInstallation(machine));
  const DosOutcome run = FinishFreeDos(machine);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 150);
  EXPECT_TRUE(IsRunErrorReport(run.standardOutput, 150, "0006:0001")) << run.standardOutput;
  EXPECT_TRUE(run.vectorsKept);
  EXPECT_EQ(HostFloppyFile(machine, "LORD/3RDPARTY.DAT"), Fixture("after_install/3RDPARTY.DAT"));
  EXPECT_EQ(HostFloppyFile(machine, "LORD/DUSKFANG/DUSKFANG.CFG"),
            Fixture("after_install/DUSKFANG.CFG"));
  const std::string screen = Characters(run.screen);
  EXPECT_EQ(Count(screen, "ERROR CREATING DUSKFANG"), 1) << screen;
  ExpectNoDosQuestion(screen);
}

// The host floppy taken out at the first pause, and the key pressed as late as an operator
// would: once FreeDOS no longer takes the floppy for unchanged. Without a change line it does so
// for 37 timer ticks after the drive's last transfer, and serves calls from its buffers; after
// that its next call reads the boot sector again. The installer's first call after the key
// meets the empty drive, which this BIOS reports as a general failure: 162, and DOS asks nothing.
TEST_F(FreeDos, MediumTakenOutAtTheFirstPauseStopsWith162) {
  constexpr uint32_t kTicksFloppyTakenAsUnchanged = 37;
  DeliverToHostFloppy(machine, true);
  ASSERT_TRUE(StartFreeDos(machine, {}));
  ASSERT_NO_FATAL_FAILURE(InstallUpToThePause(machine));  // the drive's last transfer done
  EjectHostFloppy(machine);
  ASSERT_TRUE(WaitForMachineTicks(machine, kTicksFloppyTakenAsUnchanged));
  Type(machine, " ");
  const DosOutcome run = FinishFreeDos(machine);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 162);
  EXPECT_TRUE(IsRunErrorReport(run.standardOutput, 162, "0006:0006")) << run.standardOutput;
  EXPECT_TRUE(run.vectorsKept);
  ExpectNoDosQuestion(Characters(run.screen));
  EXPECT_EQ(HostFloppyFile(machine, "LORD/3RDPARTY.DAT"), Fixture("host/3RDPARTY.DAT"));
  EXPECT_EQ(HostFloppyFile(machine, "LORD/DUSKFANG/DUSKFANG.CFG"),
            Fixture("after_install/DUSKFANG.CFG"));
  EXPECT_FALSE(OnHostFloppy(machine, "LORD/3RDPARTY.TMP"));
}

// The real Ctrl-Break key, which the BIOS also marks in its own break flag: one "^C" where the
// key was read, status 255, and DOS ends nothing by itself.
TEST_F(FreeDos, CtrlBreakKeyEndsWithStatus255AndOneCaretC) {
  struct Case {
    const char* name;
    const char* keys;       // typed at the menu before the break
    const char* waitFor;    // what shows when the break key is pressed
    int row;                // where "^C" must end up
    std::string rowBefore;  // that row's text before "^C"
  } cases[] = {
      {"at the menu", "", kMenuEnd, 9, std::string(28, ' ') + "Q. Get Outta' Here..."},
      {"at the host question", "1", kHostQuestion, 9, kHostQuestion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeDosMachine each;
    DeliverToHostFloppy(each, true);
    ASSERT_TRUE(StartFreeDos(each, {}));
    ASSERT_TRUE(WaitForText(each, kMenuEnd));
    Type(each, c.keys);
    ASSERT_TRUE(WaitForText(each, c.waitFor));
    PressCtrlBreak(each);
    const DosOutcome run = FinishFreeDos(each);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(run.vectorsKept);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(Count(Characters(run.screen), "^C"), 1) << Characters(run.screen);
    EXPECT_EQ(ScreenRow(run, c.row), c.rowBefore + "^C");
    EXPECT_EQ(run.cursorRow, c.row);
    EXPECT_EQ(run.cursorColumn, 0);
    EXPECT_FALSE(OnHostFloppy(each, "LORD/DUSKFANG"));
  }
}

// Everything typed at once at the menu: the keys after the host directory wait in the BIOS's
// buffer while the command interpreter moves both files, and answer the questions and pauses.
TEST_F(FreeDos, KeysTypedAheadSurviveBothMoves) {
  DeliverToHostFloppy(machine, true);
  ASSERT_TRUE(StartFreeDos(machine, {}));
  ASSERT_TRUE(WaitForText(machine, kMenuEnd));
  Type(machine, "1B:\\LORD\rAda\rBo\r\r  q");
  const DosOutcome run = FinishFreeDos(machine);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(HostFloppyFile(machine, "LORD/DUSKFANG/DUSKFANG.CFG"),
            "SYSOPNAME Ada\r\nBBSNAME Bo\r\n");
  EXPECT_EQ(HostFloppyFile(machine, "LORD/3RDPARTY.DAT"), Fixture("after_install/3RDPARTY.DAT"));
  EXPECT_EQ(HostFloppyFile(machine, "LORD/DUSKFANG/DUSKINST.EXE"), FileBytes(DUSKINST_EXE));
  EXPECT_EQ(run.archiveRuns.size(), 1u);
}

// The stock floppy's FreeCOM has no MOVE: each move shows its "Bad command or filename", the
// delivered files stay in the host directory, the installation goes on and the archive, not in
// the module directory, is not run.
TEST_F(FreeDos, WithoutMoveTheOperatorSeesBadCommandAndTheFilesStay) {
  DeliverToHostFloppy(machine, true);
  FreeDosSetUp setUp;
  setUp.withMove = false;
  ASSERT_TRUE(StartFreeDos(machine, setUp));
  ASSERT_NO_FATAL_FAILURE(InstallUpToThePause(machine));
  const std::string screen = Characters(ScreenNow(machine));
  EXPECT_EQ(Count(screen, "Bad command or filename"), 2) << screen;
  Type(machine, " ");
  ASSERT_TRUE(WaitForText(machine, "UnZipping Files..."));
  Type(machine, " q");
  const DosOutcome run = FinishFreeDos(machine);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(HostFloppyFile(machine, "LORD/DUSKINST.EXE"), FileBytes(DUSKINST_EXE));
  EXPECT_TRUE(OnHostFloppy(machine, "LORD/DUSKZIP.EXE"));
  EXPECT_FALSE(OnHostFloppy(machine, "LORD/DUSKFANG/DUSKINST.EXE"));
  EXPECT_EQ(HostFloppyFile(machine, "LORD/DUSKFANG/DUSKFANG.CFG"),
            Fixture("after_install/DUSKFANG.CFG"));
  EXPECT_EQ(HostFloppyFile(machine, "LORD/3RDPARTY.DAT"), Fixture("after_install/3RDPARTY.DAT"));
  EXPECT_TRUE(run.archiveRuns.empty());
}

}  // namespace
