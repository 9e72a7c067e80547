// Starting programs: exactly the named file, no shell, the command line as plain arguments,
// the current DOS directory and the same environment.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "services/disk_tree.h"
#include "support/dialogue_run.h"
#include "support/dos_code_output.h"

namespace {

// The started program writes its working directory and each argument to $DISK_TEST_OUT.
constexpr const char* kShowArguments =
    "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$DISK_TEST_OUT\"";

class ProgramRunnerTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    setenv("DISK_TEST_OUT", tree.Path("OUT.TXT").c_str(), 1);
    tree.MakeDirectory("TOOLS");
    tree.MakeDirectory("WORK");
    WriteHostScript("TOOLS/SHOWARGS", kShowArguments);
  }
  void TearDown() override {
    unsetenv("DISK_TEST_OUT");
    DiskTest::TearDown();
  }
};

TEST_F(ProgramRunnerTest, RunsInTheCurrentDirectoryWithPlainArguments) {
  ASSERT_EQ(ChangeDirectory(TextOf("WORK")), kSuccess);
  RunProgram(TextOf("d:\\tools\\showargs"), TextOf("a;b   $(touch PWNED) |c > x  *"));
  EXPECT_EQ(tree.ReadFile("OUT.TXT"),
            tree.Path("WORK") + "\n[a;b]\n[$(touch]\n[PWNED)]\n[|c]\n[>]\n[x]\n[*]\n");
  EXPECT_FALSE(tree.Exists("WORK/PWNED"));
  EXPECT_FALSE(tree.Exists("WORK/x"));
}

TEST_F(ProgramRunnerTest, EmptyCommandLineGivesNoArguments) {
  RunProgram(TextOf("TOOLS\\SHOWARGS"), TextOf(""));
  EXPECT_EQ(tree.ReadFile("OUT.TXT"), tree.root + "\n");
}

TEST_F(ProgramRunnerTest, NoPathSearchNoDefaultExtensionNoShell) {
  tree.MakeDirectory("BIN");
  WriteHostScript("BIN/ONPATH", kShowArguments);
  WriteHostScript("TOOLS/PROG.EXE", kShowArguments);
  // Without its first line the kernel cannot start it; only a shell would.
  tree.WriteFile("TOOLS/NOSHEBANG", std::string(kShowArguments) + "\n");
  ASSERT_EQ(chmod(tree.Path("TOOLS/NOSHEBANG").c_str(), 0755), 0);
  std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
  setenv("PATH", (tree.Path("BIN") + ":" + path).c_str(), 1);
  ASSERT_EQ(ChangeDirectory(TextOf("WORK")), kSuccess);
  for (const char* name : {"ONPATH", "..\\TOOLS\\PROG", "..\\TOOLS\\NOSHEBANG", "NOSUCH.EXE",
                           "Q:\\PROG.EXE", "..\\TOOLS"}) {
    RunProgram(AsText(name), TextOf("x"));
    EXPECT_FALSE(tree.Exists("OUT.TXT")) << name;
  }
  setenv("PATH", path.c_str(), 1);
}

TEST_F(ProgramRunnerTest, ACommandInterpreterFileThatExistsIsRun) {
  WriteHostScript("COMMAND.COM", kShowArguments);
  ASSERT_EQ(ChangeDirectory(TextOf("WORK")), kSuccess);
  RunProgram(TextOf("\\COMMAND.COM"), TextOf("/C MOVE A B"));
  EXPECT_EQ(tree.ReadFile("OUT.TXT"), tree.Path("WORK") + "\n[/C]\n[MOVE]\n[A]\n[B]\n");
}

// The installer waits for the program, whose output goes where the installer's own does.
TEST_F(ProgramRunnerTest, WaitsForTheProgramWhichSharesStandardOutput) {
  WriteHostScript("TOOLS/SLOW", "echo started; sleep 0.2; echo ended");
  DialogueResult result = RunDialogue(tree.root, {}, [] {
    RunProgram(TextOf("TOOLS\\SLOW"), TextOf(""));
    ASSERT_EQ(write(1, "after\n", 6), 6);
  });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, "started\nended\nafter\n");
}

}  // namespace
