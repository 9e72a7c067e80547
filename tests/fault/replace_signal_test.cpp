// Termination signals sent while the host list is replaced, by the fault switch at a chosen
// call of the rewrite.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>

#include <string>

#include "fault/disk_fault_switch.h"
#include "install/host_list.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "support/as_text.h"
#include "support/dos_code_output.h"
#include "support/installation.h"
#include "support/temp_tree.h"

namespace {

const std::string kList = "A\r\n";

// The list in a directory of its own, and which of the rewrite's disk calls is its rename.
class ReplaceSignalTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ChangeDirectory(AsText(tree.DosPath())), kSuccess);
    tree.WriteFile("3RDPARTY.DAT", kList);
    SetDiskFaultForTest(0, kSuccess);
    RewriteHostList(HostListForm::kAdding);
    renameCall = DiskCallsForTest();  // the rewrite's last call
  }

  TempTree tree;
  uint32_t renameCall = 0;
};

// A termination signal arriving once the old list is deleted waits until the new one has its
// name; then the program ends as that signal always ends it, with status 255.
TEST_F(ReplaceSignalTest, ASignalBetweenTheDeleteAndTheRenameWaitsForTheRename) {
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    tree.WriteFile("3RDPARTY.DAT", kList);
    EXPECT_EXIT(
        {
          TakeOverErrorHandling();
          SetDiskSignalForTest(renameCall, signalNumber);
          RewriteHostList(HostListForm::kAdding);
          WriteLine(TextOf("the break shows here"));
          EndProgram(0);
        },
        testing::ExitedWithCode(255), "");
    EXPECT_EQ(tree.ReadFile("3RDPARTY.DAT"), kList + kEntry);
    EXPECT_FALSE(tree.Exists("3RDPARTY.TMP"));
  }
}

const rlimit kNoCore{0, 0};

// AddressSanitizer catches SIGSEGV with a handler of its own, which ends with status 1 instead.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitizerTakesSegv = true;
#else
constexpr bool kSanitizerTakesSegv = false;
#endif

// Every other signal that can be held waits as well: then it ends the program as it would have.
TEST_F(ReplaceSignalTest, EveryOtherSignalThatEndsWaitsForTheRenameToo) {
  for (int signalNumber : {SIGQUIT, SIGSEGV, SIGUSR1, SIGALRM, SIGRTMIN}) {
    if (signalNumber == SIGSEGV && kSanitizerTakesSegv) continue;
    SCOPED_TRACE(sigabbrev_np(signalNumber) ? sigabbrev_np(signalNumber) : "RTMIN");
    tree.WriteFile("3RDPARTY.DAT", kList);
    EXPECT_EXIT(
        {
          setrlimit(RLIMIT_CORE, &kNoCore);
          TakeOverErrorHandling();
          SetDiskSignalForTest(renameCall, signalNumber);
          RewriteHostList(HostListForm::kAdding);
          EndProgram(0);
        },
        testing::KilledBySignal(signalNumber), "");
    EXPECT_EQ(tree.ReadFile("3RDPARTY.DAT"), kList + kEntry);
    EXPECT_FALSE(tree.Exists("3RDPARTY.TMP"));
  }
}

}  // namespace
