// The power cut itself: the native installer in a Linux guest (Debian's kernel, ext4 on a virtual
// disk) under QEMU, typed on through its serial line; the guest's tracer holds the installer at
// its nth disk call and the host kills the machine there. The disk is then recovered as at the
// next boot and read: every file the job touches holds its old bytes or its new bytes, and no
// file's bytes are gone from every place.
//
// Each job runs a chosen set of cuts: before and after each sync, rename and delete. Every cut:
// POWERCUT_CUTS=all; some: POWERCUT_CUTS=3,17,40 (with --gtest_filter for one job). Another
// build's installer in the guest: POWERCUT_INSTALLER=path.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/host_tree.h"
#include "e2e/screen_checks.h"
#include "e2e/terminal_harness.h"
#include "powercut/guest_machine.h"
#include "powercut/power_cut_module.h"
#include "support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

const std::string kGuestHost = "C:\\MNT\\LORD";

// One step of a dialogue: wait for the screen, then type.
struct Step {
  enum Kind { kMenu, kPrompt, kPause } kind;
  std::string text;  // the prompt, or the text above the pause
  int draws;         // kMenu: the menu's draws so far
  std::string keys;
};

bool Reached(Terminal& terminal, const Step& step) {
  switch (step.kind) {
    case Step::kMenu:
      return MenuDrawn(terminal, step.draws);
    case Step::kPrompt:
      return Prompted(terminal, step.text);
    default:
      return PausedAfter(terminal, step.text);
  }
}

// Types the steps while the guest answers; false at the first that never comes (a cut).
bool Converse(Terminal& terminal, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (!Reached(terminal, step)) return false;
    Type(terminal, step.keys);
  }
  return true;
}

std::vector<Step> InstallationSteps(bool replacing) {
  std::vector<Step> steps = {{Step::kMenu, "", 1, "1"},
                             {Step::kPrompt, kHostQuestion, 0, kGuestHost + "\r"},
                             {Step::kPrompt, kSysOpQuestion, 0, "Ada\r"},
                             {Step::kPrompt, kBbsQuestion, 0, "Ada\r"},
                             {Step::kPrompt, kDonorQuestion, 0, "Ada\r"},
                             {Step::kPause, kCfgWritten, 0, " "}};
  if (replacing) steps.push_back({Step::kPrompt, "DUSKFANG.EXE" + kReplaceQuestion, 0, "a"});
  steps.push_back({Step::kPause, kUnzipping, 0, " "});
  steps.push_back({Step::kMenu, "", 2, "q"});
  return steps;
}

std::vector<Step> UninstallSteps() {
  return {
      {Step::kMenu, "", 1, "3"}, {Step::kPause, kRemovalNotice, 0, " "}, {Step::kMenu, "", 2, "q"}};
}

// Every regular file under `root`, relative path to bytes.
std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && !entry.is_symlink())
      files[fs::relative(entry.path(), root).string()] = FileBytes(entry.path().string());
  return files;
}

using Files = std::map<std::string, std::string>;

// What a state lacks: each file of the job old or new (absent only where it was so before or
// after), and the bytes of an old file that left its name found at some name.
std::string FaultsOf(const Files& before, const Files& after, const Files& state) {
  std::set<std::string> paths;
  for (const Files* files : {&before, &after})
    for (const auto& file : *files) paths.insert(file.first);
  std::set<std::string> held;
  for (const auto& file : state) held.insert(file.second);
  std::string faults;
  for (const std::string& path : paths) {
    const auto now = state.find(path), old = before.find(path), made = after.find(path);
    const bool isOld = now == state.end() ? old == before.end()
                                          : old != before.end() && old->second == now->second;
    const bool isNew = now == state.end() ? made == after.end()
                                          : made != after.end() && made->second == now->second;
    if (!isOld && !isNew)
      faults += path + (now == state.end() ? " gone; " : " neither old nor new; ");
    if (now == state.end() && old != before.end() && held.count(old->second) == 0)
      faults += path + "'s bytes at no name; ";
  }
  return faults;
}

struct GuestJob {
  std::string name;
  std::string directory;  // where the installer starts in the guest
  std::vector<Step> steps;
};

struct PowerCutGuest : testing::Test {
  static void SetUpTestSuite() {
    kernel = FindGuestKernel();
    if (!kernel.missing.empty()) return;
    work = std::make_unique<TempTree>();
    initramfs = BuildInitramfs(kernel, work->root);
  }
  static void TearDownTestSuite() { work.reset(); }

  void SetUp() override {
    if (!kernel.missing.empty()) GTEST_SKIP() << "no power-cut guest: " << kernel.missing;
    host = MakeHostDirectory(tree, true);
    module = host + "/DUSKFANG";
    WriteModuleFiles(files);
    MakeModuleArchive(files, host);
  }

  // A first installation on this machine, so the guest's job starts from its outcome.
  void InstallHere() {
    Terminal terminal;
    StartInstaller(terminal, host);
    std::vector<Step> steps = InstallationSteps(false);
    steps[1].keys = DosPathOf(host) + "\r";
    ASSERT_TRUE(Converse(terminal, steps));
    ASSERT_TRUE(WaitForEnd(terminal));
    ASSERT_EQ(terminal.exitStatus, 0);
  }

  // One boot of the guest on the tree, held at `cut` (0: none) and cut off there; the report.
  GuestReport Boot(const GuestJob& job, long cut, const std::string& image) {
    MakeDiskImage(tree.root, image);
    const std::string report = work->Path("report");
    fs::remove(report);
    Terminal terminal;
    StartGuest(terminal, GuestRun{kernel.kernel, initramfs, image, report, cut, job.directory});
    std::atomic<bool> done{false};
    std::thread cutter([&] {
      while (!done && ReadGuestReport(report).cutAt == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!done) kill(terminal.pid, SIGKILL);
    });
    Converse(terminal, job.steps);
    WaitForEnd(terminal);
    done = true;
    cutter.join();
    return ReadGuestReport(report);
  }

  // Which cuts to run, from the calls of an uncut run.
  static std::vector<long> CutsOf(const std::vector<std::string>& calls) {
    std::set<long> cuts;
    const char* asked = std::getenv("POWERCUT_CUTS");
    if (asked != nullptr && std::string(asked) == "all") {
      for (long call = 1; call <= static_cast<long>(calls.size()); ++call) cuts.insert(call);
    } else if (asked != nullptr) {
      std::istringstream list(asked);
      for (std::string cut; std::getline(list, cut, ',');) cuts.insert(std::stol(cut));
    } else {
      for (size_t i = 0; i < calls.size(); ++i) {
        const std::string& name = calls[i];
        if (name == "fsync" || name.rfind("rename", 0) == 0 || name.rfind("unlink", 0) == 0) {
          cuts.insert(static_cast<long>(i) + 1);
          if (i + 1 < calls.size()) cuts.insert(static_cast<long>(i) + 2);
        }
      }
    }
    return {cuts.begin(), cuts.end()};
  }

  void CheckCuts(const GuestJob& job) {
    const Files before = FilesUnder(tree.root);
    const std::string image = work->Path("disk.img");
    const GuestReport uncut = Boot(job, 0, image);
    ASSERT_EQ(uncut.failure, "") << uncut.tail;
    ASSERT_TRUE(uncut.ended) << job.name << ": the uncut run did not end\n" << uncut.tail;
    ReadDiskImage(image, work->Path("after"));
    const Files after = FilesUnder(work->Path("after"));
    ASSERT_NE(before, after) << job.name << ": the job changed nothing";
    const std::vector<long> cuts = CutsOf(uncut.calls);
    const auto start = std::chrono::steady_clock::now();
    int faulty = 0;
    for (long cut : cuts) {
      const GuestReport report = Boot(job, cut, image);
      ASSERT_EQ(report.cutAt, cut) << job.name << ": the guest never reached call " << cut << "\n"
                                   << report.tail;
      ReadDiskImage(image, work->Path("state"));
      const std::string faults = FaultsOf(before, after, FilesUnder(work->Path("state")));
      if (!faults.empty()) ++faulty;
      EXPECT_EQ(faults, "") << job.name << ", cut before call " << cut << " ("
                            << uncut.calls[cut - 1] << ")";
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << job.name << ": " << uncut.calls.size() << " disk calls, " << cuts.size()
              << " cuts run, " << faulty << " faulty, "
              << seconds / std::max<size_t>(cuts.size(), 1) << " s a cut\n";
  }

  static GuestKernel kernel;
  static std::unique_ptr<TempTree> work;
  static std::string initramfs;
  TempTree tree;
  TempTree files;
  std::string host;
  std::string module;
};

GuestKernel PowerCutGuest::kernel;
std::unique_ptr<TempTree> PowerCutGuest::work;
std::string PowerCutGuest::initramfs;

TEST_F(PowerCutGuest, AFirstInstallation) {
  CheckCuts({"first installation", "/mnt/LORD", InstallationSteps(false)});
}

TEST_F(PowerCutGuest, AnUninstall) {
  ASSERT_NO_FATAL_FAILURE(InstallHere());
  CheckCuts({"uninstall", "/mnt/LORD/DUSKFANG", UninstallSteps()});
}

// The delivered files again in the host directory, an older configuration in the module's, and
// every member replaced by the unpacker.
TEST_F(PowerCutGuest, AReinstallationReplacingEveryMember) {
  ASSERT_NO_FATAL_FAILURE(InstallHere());
  ReadyTheReinstallation(files, host);
  CheckCuts({"reinstallation", "/mnt/LORD", InstallationSteps(true)});
}

}  // namespace
