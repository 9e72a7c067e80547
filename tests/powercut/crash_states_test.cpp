// Power cuts at every disk call of the real installer, in every state the POSIX ordering allows:
// the runs are traced by strace, the states generated from the trace (crash_states.h).
#include "powercut/crash_states.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "e2e/host_tree.h"
#include "e2e/screen_checks.h"
#include "e2e/terminal_harness.h"
#include "powercut/power_cut_module.h"
#include "support/temp_tree.h"

namespace {

// ---- The checker itself, on small traces written by hand: each shows the fault it must find.

DiskCall Call(DiskCallKind kind, const std::string& path, int fd = -1,
              const std::string& target = "") {
  DiskCall call;
  call.kind = kind;
  call.path = path;
  call.fd = fd;
  call.target = target;
  call.creates = kind == DiskCallKind::kOpen;
  call.exclusive = call.creates;
  call.line = path + " " + target;
  return call;
}

struct HandTrace {
  const char* what;
  std::vector<DiskCall> (*calls)(const std::string& root);
  size_t faultyCuts;
};

// The new list T written and synced, then the old one replaced: by delete and rename, or by one
// renaming call; the rename of an unsynced file; a move between directories.
const HandTrace kHandTraces[] = {
    {"delete, directory sync, rename",
     [](const std::string& r) {
       return std::vector<DiskCall>{Call(DiskCallKind::kOpen, r + "/T", 5),
                                    Call(DiskCallKind::kWrite, r + "/T", 5),
                                    Call(DiskCallKind::kSync, r + "/T", 5),
                                    Call(DiskCallKind::kUnlink, r + "/A"),
                                    Call(DiskCallKind::kSync, r, 4),
                                    Call(DiskCallKind::kRename, r + "/T", -1, r + "/A"),
                                    Call(DiskCallKind::kSync, r, 4)};
     },
     3},
    {"one replacing rename",
     [](const std::string& r) {
       return std::vector<DiskCall>{
           Call(DiskCallKind::kOpen, r + "/T", 5), Call(DiskCallKind::kWrite, r + "/T", 5),
           Call(DiskCallKind::kSync, r + "/T", 5),
           Call(DiskCallKind::kRename, r + "/T", -1, r + "/A"), Call(DiskCallKind::kSync, r, 4)};
     },
     0},
    {"a rename before the file's sync",
     [](const std::string& r) {
       return std::vector<DiskCall>{
           Call(DiskCallKind::kOpen, r + "/T", 5), Call(DiskCallKind::kWrite, r + "/T", 5),
           Call(DiskCallKind::kRename, r + "/T", -1, r + "/A"), Call(DiskCallKind::kSync, r, 4)};
     },
     2},
    {"a move into a subdirectory",
     [](const std::string& r) {
       return std::vector<DiskCall>{Call(DiskCallKind::kRename, r + "/A", -1, r + "/D/A"),
                                    Call(DiskCallKind::kSync, r + "/D", 6),
                                    Call(DiskCallKind::kSync, r, 4)};
     },
     0},
};

TEST(CrashStateChecker, FindsWhatEachOrderOfCallsMayLose) {
  for (const HandTrace& hand : kHandTraces) {
    TempTree tree;
    tree.WriteFile("A", "old");
    tree.MakeDirectory("D");
    const TreeBefore before = TreeBeforeRun(tree.root);
    const CrashStates states = CheckCrashStates(tree.root, before, hand.calls(tree.root));
    EXPECT_EQ(states.faults.size(), hand.faultyCuts) << hand.what << "\n" << Describe(states);
  }
}

// ---- The real installer's three jobs.

bool HasStrace() {
  return std::system("strace -V >/dev/null 2>&1") == 0;
}

// The installer started in `directory` under strace, which records into `traceFile`.
void StartTraced(Terminal& terminal, const std::string& directory, const std::string& traceFile) {
  terminal.wrapper = DiskTraceCommand(traceFile);
  // A sanitized build's leak check refuses to run under a tracer.
  StartInstaller(terminal, directory, [] { setenv("ASAN_OPTIONS", "detect_leaks=0", 1); });
}

struct PowerCutHost : testing::Test {
  void SetUp() override {
    if (!HasStrace()) GTEST_SKIP() << "strace is not installed";
    host = MakeHostDirectory(tree, true);
    module = host + "/DUSKFANG";
    WriteModuleFiles(files);
    MakeModuleArchive(files, host);
  }

  // An installation typed from the menu to its end; `replacing`: the archive's first member
  // asks, answered "A".
  void Install(Terminal& terminal, bool replacing) {
    ASSERT_NO_FATAL_FAILURE(InstallUpToTheArchive(terminal, host, 1));
    if (replacing) {
      ASSERT_TRUE(Prompted(terminal, "DUSKFANG.EXE" + kReplaceQuestion));
      Type(terminal, "a");
    }
    ASSERT_TRUE(PausedAfter(terminal, kUnzipping));
    Type(terminal, " ");
    QuitAtTheMenu(terminal, 2);
  }

  void Uninstall(Terminal& terminal) {
    ASSERT_TRUE(MenuDrawn(terminal, 1));
    Type(terminal, "3");
    ASSERT_TRUE(PausedAfter(terminal, kRemovalNotice));
    Type(terminal, " ");
    QuitAtTheMenu(terminal, 2);
  }

  void FirstInstallation() {
    Terminal terminal;
    StartInstaller(terminal, host);
    ASSERT_NO_FATAL_FAILURE(Install(terminal, false));
  }

  // The job typed by `job` in `directory`, traced; every cut of it checked.
  template <typename Job>
  void CheckEveryCut(const char* name, const std::string& directory, Job job) {
    const TreeBefore before = TreeBeforeRun(tree.root);
    const std::string trace = traces.Path("trace");
    {
      Terminal terminal;
      StartTraced(terminal, directory, trace);
      ASSERT_NO_FATAL_FAILURE(job(terminal));
    }
    const CrashStates states = CheckCrashStates(tree.root, before, ReadDiskTrace(trace, tree.root));
    std::cout << name << ": " << Describe(states);
    EXPECT_GT(states.cutPoints, 5) << name << ": the trace shows no disk calls";
    EXPECT_TRUE(states.faults.empty()) << name << ": " << Describe(states);
  }

  TempTree tree;
  TempTree files;
  TempTree traces;
  std::string host;
  std::string module;
};

TEST_F(PowerCutHost, AFirstInstallationLeavesEachFileOldOrNew) {
  CheckEveryCut("first installation", host, [this](Terminal& t) { Install(t, false); });
}

TEST_F(PowerCutHost, AnUninstallLeavesTheListOldOrNew) {
  ASSERT_NO_FATAL_FAILURE(FirstInstallation());
  CheckEveryCut("uninstall", module, [this](Terminal& t) { Uninstall(t); });
}

// The delivered files again in the host directory, an older configuration in the module's, and
// every member replaced.
TEST_F(PowerCutHost, AReinstallationReplacingEveryMemberLeavesEachFileOldOrNew) {
  ASSERT_NO_FATAL_FAILURE(FirstInstallation());
  ReadyTheReinstallation(files, host);
  CheckEveryCut("reinstallation", host, [this](Terminal& t) { Install(t, true); });
}

}  // namespace
