// DUSKINST.EXE against what real DOS does and DOSBox does not: device errors (int 24h), the
// handlers a started program must find, an old DOS, and calls that leave the carry flag alone.
// The resident FAULTS.COM makes DOS behave so; the stand-in DUSKZIP.EXE records what it finds.
#include <gtest/gtest.h>

#include "dos/dos_box.h"
#include "dos/dos_host.h"
#include "support/run_error_output.h"

namespace {

const std::string kMenuChoice1 = std::string(28, ' ') + "1. New Installation";

constexpr unsigned char kOpen = 0x3D, kCreate = 0x3C;
constexpr unsigned short kAccessDenied = 5;

// DOS answers a failed call with the function's own code; the report gives 150 + the device
// error number instead, and the files stay as the stop found them.
TEST(DosDeviceError, TheFailedCallReports150PlusTheDeviceErrorNumber) {
  struct Case {
    unsigned char function, number;
    const char* name;
    int code;
    const char* location;
  } cases[] = {
      {kOpen, 2, "3RDPARTY.DAT", 152, "0004:0001"},     // drive not ready, opening the host list
      {kCreate, 0, "3RDPARTY.TMP", 150, "0004:0002"},   // write protected: number 0 is an error too
      {kCreate, 12, "DUSKFANG.CFG", 162, "0006:0001"},  // general failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DosTree tree;
    DeliverHost(tree, true);
    const DosOutcome run =
        RunInstaller(tree, "\\LORD", InstallationKeys("C:\\LORD") + Typed(" "),
                     WithFaults(DeviceErrorOrders(c.function, c.number, c.name, kAccessDenied)));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, c.code);
    EXPECT_TRUE(IsRunErrorReport(run.standardOutput, c.code, c.location)) << run.standardOutput;
    EXPECT_TRUE(run.vectorsKept);
    EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/3RDPARTY.DAT")), Fixture("host/3RDPARTY.DAT"));
    EXPECT_TRUE(run.archiveRuns.empty());
  }
}

// Where DOS allows no "fail" (MS-DOS and FreeDOS for some devices), it turns the handler's
// "fail" into "abort" and ends the program itself, without the installer's own end; the BIOS
// Ctrl-Break vector must not be left pointing into the freed program.
TEST(DosDeviceError, AnAbortByDosLeavesNoVectorInTheFreedProgram) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run = RunInstaller(tree, "\\LORD", InstallationKeys("C:\\LORD") + Typed(" "),
                                      WithFaults(AbortOrders(kCreate, 2, "DUSKFANG.CFG")));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);  // DOS's end, not the installer's
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_TRUE(run.vectorsKept);
  EXPECT_FALSE(PathExists(OnDriveC(tree, "LORD/DUSKFANG/DUSKFANG.CFG")));
}

// A device error on a call that then succeeds leaves nothing behind for the next failure.
TEST(DosDeviceError, ARecordIsClearedBeforeTheNextCall) {
  DosTree tree;
  DeliverInstaller(tree, "LORD");  // no host list: its open fails with 2
  const DosOutcome run =
      RunInstaller(tree, "\\LORD", InstallationKeys("C:\\LORD") + Typed(" "),
                   WithFaults(DeviceErrorOrders(kCreate, 2, "DUSKFANG.CFG", kAccessDenied,
                                                /*callGoesOn=*/true)));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(IsRunErrorReport(run.standardOutput, 2, "0004:0001")) << run.standardOutput;
  EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/DUSKFANG/DUSKFANG.CFG")),
            Fixture("after_install/DUSKFANG.CFG"));
}

// While the archive runs, DOS's own Ctrl-C, device-error and Ctrl-Break handlers are in force;
// afterwards the installer's are again, so a Ctrl-Break at the last pause ends it with 255.
TEST(DosStartedProgram, TheArchiveRunsUnderDosHandlersAndTheInstallerTakesThemBackAfter) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run =
      RunInstaller(tree, "\\LORD", InstallationKeys("C:\\LORD") + Typed(" ") + CtrlBreak());
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.archiveRuns.size(), 1u);
  EXPECT_EQ(run.archiveRuns[0].vectors, run.vectorsBefore);
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(run.vectorsKept);
}

// The same for the two moves through \COMMAND.COM, here the stand-in.
TEST(DosStartedProgram, TheMovesRunUnderDosHandlers) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run =
      RunInstaller(tree, "\\LORD", InstallationKeys("C:\\LORD") + Typed(" ") + CtrlBreak(),
                   WithStandInCommand());
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.archiveRuns.size(), 2u);  // the moves; DUSKZIP.EXE was not moved, so not run
  for (const ArchiveRun& move : run.archiveRuns) {
    EXPECT_EQ(move.directory, "C:\\LORD");
    EXPECT_EQ(move.vectors, run.vectorsBefore);
  }
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(run.vectorsKept);
}

// Before DOS 3.1 a device error cannot be answered with "fail": one line, and nothing else.
TEST(DosOldSystem, DosBefore31EndsWithOneLineAndStatusOne) {
  struct Case {
    unsigned char major, minor;
  } cases[] = {{3, 0}, {2, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major * 100 + c.minor);
    DosTree tree;
    DeliverHost(tree, true);
    const DosOutcome run = RunInstaller(tree, "\\LORD", Typed("q"),
                                        WithFaults(OldDosOrders(c.major, c.minor, "DUSKINST.EXE")));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standardOutput, "This program needs DOS 3.1 or later.\r\n");
    EXPECT_TRUE(run.vectorsKept);
    EXPECT_NE(ScreenRow(run, 6), kMenuChoice1);
  }
}

// The start-up check runs on any PC; only DOSBox-X offers processors older than the 386.
TEST(DosOldSystem, AProcessorBeforeThe386EndsWithOneLineAndStatusOne) {
  if (!OnDosBoxX()) GTEST_SKIP() << "DOSBox emulates no processor before the 386";
  for (const char* processor : {"8086", "286"}) {
    SCOPED_TRACE(processor);
    DosTree tree;
    DeliverHost(tree, true);
    const OldProcessorOutcome run = RunOnOldProcessor(tree, processor, "\\LORD");
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.statusOne);
    EXPECT_EQ(run.standardOutput, "This program needs a 386 or later processor.\r\n");
  }
}

TEST(DosOldSystem, Dos31IsEnough) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run =
      RunInstaller(tree, "\\LORD", Typed("q"), WithFaults(OldDosOrders(3, 10, "DUSKINST.EXE")));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(ScreenRow(run, 6), kMenuChoice1);
}

// Selecting a drive (0Eh) and asking for the current one (19h) report only in AL; a carry flag
// they happen to leave set is no failure.
TEST(DosCarryFlag, DriveCallsAreNotReadThroughTheCarryFlag) {
  DosTree tree;
  DeliverHost(tree, true);
  const DosOutcome run = RunInstaller(tree, "\\LORD", InstallationKeys("C:\\LORD") + Typed("  q"),
                                      WithFaults(CarrySetOrders()));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.directory, "C:\\LORD\\DUSKFANG");
  EXPECT_EQ(FileBytes(OnDriveC(tree, "LORD/3RDPARTY.DAT")), Fixture("after_install/3RDPARTY.DAT"));
}

}  // namespace
