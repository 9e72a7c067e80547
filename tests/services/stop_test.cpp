// The ends of the program, each in a child process: the run-error report and its status, the
// bytes still gathered for open files, and the signals taken over at start.
#include <signal.h>

#include <string>
#include <type_traits>

#include "install/run_error_checks.h"
#include "platform/console.h"
#include "services/disk_tree.h"
#include "support/dialogue_run.h"
#include "support/dos_code_output.h"

namespace {

// The location the tests' own checks stop at; what they look for is the code.
constexpr RunErrorLocation kAnyCheck{0x99, 1};

using StopServicesTest = DiskTest;

struct ReportCase {
  DosCode code;
  uint16_t sourceFile;
  uint16_t check;
  const char* report;
};

ReportCase reportCase;

// A code becomes a number only through NumberOf, and no number (a host's error number) passes
// for a code: a call that hands out the one where the other is wanted does not compile.
static_assert(!std::is_convertible_v<int, DosCode> && !std::is_convertible_v<DosCode, int>);

TEST_F(StopServicesTest, RunErrorReportAndStatus) {
  const ReportCase cases[] = {
      {kFileNotFound, 3, 0x2A, "Runtime error 002 at 0003:002A.\r\n"},
      {kGeneralFailure, 0xABCD, 0x0F01, "Runtime error 162 at ABCD:0F01.\r\n"},
      {kDiskFull, 0, 0xFFFF, "Runtime error 101 at 0000:FFFF.\r\n"},
      {kInvalidDrive, 0x10, 9, "Runtime error 015 at 0010:0009.\r\n"},
  };
  for (const ReportCase& c : cases) {
    reportCase = c;
    DialogueResult result = RunDialogue(tree.root, {}, [] {
      StopWithRunError(reportCase.code, reportCase.sourceFile, reportCase.check);
    });
    EXPECT_EQ(result.standardOutput, c.report);
    EXPECT_EQ(result.exitStatus, NumberOf(c.code)) << c.report;
  }
}

// Bytes handed over but still gathered in the layer reach the file at either kind of end.
TEST_F(StopServicesTest, EndsHandOverGatheredBytes) {
  DialogueResult stopped = RunDialogue(tree.root, {}, [] {
    FileHandle handle = 0;
    Check(CreateFile(TextOf("STOPPED.TMP"), &handle), kAnyCheck);
    uint16_t taken = 0;
    Check(WriteToFile(handle, reinterpret_cast<const uint8_t*>("first block"), 11, &taken),
          kAnyCheck);
    StopWithRunError(kNotOpenForInput, 1, 2);
  });
  EXPECT_EQ(stopped.exitStatus, 104);
  EXPECT_EQ(tree.ReadFile("STOPPED.TMP"), "first block");

  DialogueResult ended = RunDialogue(tree.root, {}, [] {
    FileHandle handle = 0;
    Check(CreateFile(TextOf("ENDED.TMP"), &handle), kAnyCheck);
    uint16_t taken = 0;
    Check(WriteToFile(handle, reinterpret_cast<const uint8_t*>("kept"), 4, &taken), kAnyCheck);
    EndProgram(7);
  });
  EXPECT_EQ(ended.exitStatus, 7);
  EXPECT_EQ(ended.standardOutput, "");
  EXPECT_EQ(tree.ReadFile("ENDED.TMP"), "kept");
}

TEST_F(StopServicesTest, TerminationSignalsEndWith255) {
  DialogueResult terminated = RunDialogue(tree.root, {}, [] {
    TakeOverErrorHandling();
    raise(SIGTERM);
    EndProgram(0);
  });
  EXPECT_EQ(terminated.endingSignal, 0);
  EXPECT_EQ(terminated.exitStatus, 255);
  DialogueResult hungUp = RunDialogue(tree.root, {}, [] {
    TakeOverErrorHandling();
    raise(SIGHUP);
    EndProgram(0);
  });
  EXPECT_EQ(hungUp.endingSignal, 0);
  EXPECT_EQ(hungUp.exitStatus, 255);
  EXPECT_TRUE(hungUp.screenReported) << "the terminal was not handed back";
}

// An interruption only raises the break flag; the next console write acts on it.
TEST_F(StopServicesTest, InterruptBecomesCtrlBreak) {
  DialogueResult result = RunDialogue(tree.root, {}, [] {
    ClearScreen();
    TakeOverErrorHandling();
    raise(SIGINT);
    raise(SIGPIPE);
    WriteText(TextOf("still here"));
    EndProgram(0);
  });
  EXPECT_EQ(result.endingSignal, 0);
  EXPECT_EQ(result.exitStatus, 255);
  EXPECT_EQ(RowText(result.screen, 0), "still here^C");
}

}  // namespace
