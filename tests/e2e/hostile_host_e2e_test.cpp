// Host trees another account could have laid out for an installer run by root: planted links, a
// FIFO, twin names, a module directory swapped during the dialogue, odd start conditions.
// Whatever is planted, nothing outside the tree changes and the host list stays whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "e2e/host_tree.h"
#include "e2e/hostile_account.h"
#include "e2e/screen_checks.h"
#include "e2e/terminal_harness.h"
#include "support/archive_maker.h"
#include "support/run_error_output.h"

namespace {

const std::string kSecret = "root's own secret\n";
const std::string kTwinList = "TWIN\\TWIN.EXE /N*\r\n`1The Twin\r\n";

// One answer of the dialogue: typed once the program waits for it.
struct Step {
  std::function<bool(Terminal&)> waits;
  std::string keys;
};

std::vector<Step> InstallationSteps(const std::string& hostAnswer) {
  return {
      {[](Terminal& t) { return MenuDrawn(t, 1); }, "1"},
      {[](Terminal& t) { return Prompted(t, kHostQuestion); }, hostAnswer + "\r"},
      {[](Terminal& t) { return Prompted(t, kSysOpQuestion); }, "Ada Quill\r"},
      {[](Terminal& t) { return Prompted(t, kBbsQuestion); }, "The Lantern Board\r"},
      {[](Terminal& t) { return Prompted(t, kDonorQuestion); }, "Bo Rook\r"},
      {[](Terminal& t) { return PausedAfter(t, kCfgWritten); }, " "},
      {[](Terminal& t) { return PausedAfter(t, kUnzipping); }, " "},
      {[](Terminal& t) { return MenuDrawn(t, 2); }, "q"},
  };
}

std::vector<Step> UninstallSteps() {
  return {
      {[](Terminal& t) { return MenuDrawn(t, 1); }, "3"},
      {[](Terminal& t) { return PausedAfter(t, kRemovalNotice); }, " "},
      {[](Terminal& t) { return MenuDrawn(t, 2); }, "q"},
  };
}

// Types each step when it waits, up to the first that never comes because the program ended;
// then waits for the end.
bool Converse(Terminal& terminal, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (!step.waits(terminal)) break;
    Type(terminal, step.keys);
  }
  return WaitForEnd(terminal);
}

std::string LinkTarget(const std::string& path) {
  char target[4096];
  ssize_t length = readlink(path.c_str(), target, sizeof target);
  return length < 0 ? "<no link>" : std::string(target, static_cast<size_t>(length));
}

// A link as the account that owns the host tree would plant it: the installer, run by root,
// follows the links of root and of its own user alone.
void PlantForeignLink(const std::string& target, const std::string& path) {
  constexpr uid_t kOtherAccount = 65534;
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
  ASSERT_EQ(lchown(path.c_str(), kOtherAccount, kOtherAccount), 0) << path;
}

bool IsFifo(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// A host tree and, outside it, what a planted link would lead to: a file only root may read and
// an empty directory.
struct Scene {
  TempTree tree;
  TempTree outside;
  std::string host;
  std::string module;
  std::string victim;
  std::string victimDirectory;

  Scene() {
    host = MakeHostDirectory(tree, true);
    module = host + "/DUSKFANG";
    victim = outside.Path("VICTIM");
    outside.WriteFile("VICTIM", kSecret);
    chmod(victim.c_str(), 0600);
    victimDirectory = outside.Path("ELSEWHERE");
    outside.MakeDirectory("ELSEWHERE");
  }

  // As an installation leaves it, for the uninstall cases.
  void Installed() const {
    WriteFileBytes(host + "/3RDPARTY.DAT", FixtureBytes("after_install/3RDPARTY.DAT"));
    tree.MakeDirectory("LORD/DUSKFANG");
    WriteFileBytes(module + "/DUSKFANG.CFG", FixtureBytes("after_install/DUSKFANG.CFG"));
  }

  void ExpectOutsideUntouched() const {
    EXPECT_EQ(FileBytes(victim), kSecret);
    struct stat status;
    ASSERT_EQ(lstat(victim.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_EQ(NamesIn(victimDirectory), std::set<std::string>{});
    EXPECT_EQ(NamesIn(outside.root), (std::set<std::string>{"ELSEWHERE", "VICTIM"}));
  }
};

enum class Job { kInstall, kUninstall };

struct HostileCase {
  const char* what;
  Job job;
  bool needsRoot;
  std::function<void(const Scene&)> plant;
  int exitStatus;  // a status but 0 comes with the run-error report of that code
  std::function<void(const Scene&, const Terminal&)> check;
};

const HostileCase kHostileCases[] = {
    {"3RDPARTY.TMP a link to a root-only file", Job::kInstall, false,
     [](const Scene& s) { symlink(s.victim.c_str(), (s.host + "/3RDPARTY.TMP").c_str()); }, 5,
     [](const Scene& s, const Terminal&) {
       EXPECT_EQ(FileBytes(s.host + "/3RDPARTY.DAT"), FixtureBytes("host/3RDPARTY.DAT"));
       EXPECT_EQ(LinkTarget(s.host + "/3RDPARTY.TMP"), s.victim);
     }},
    {"3RDPARTY.TMP a link, uninstall", Job::kUninstall, false,
     [](const Scene& s) {
       s.Installed();
       symlink(s.victim.c_str(), (s.host + "/3RDPARTY.TMP").c_str());
     },
     5,
     [](const Scene& s, const Terminal&) {
       EXPECT_EQ(FileBytes(s.host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
       EXPECT_EQ(LinkTarget(s.host + "/3RDPARTY.TMP"), s.victim);
     }},
    {"DUSKFANG.CFG a link to a root-only file", Job::kInstall, false,
     [](const Scene& s) {
       s.tree.MakeDirectory("LORD/DUSKFANG");
       symlink(s.victim.c_str(), (s.module + "/DUSKFANG.CFG").c_str());
     },
     5,
     [](const Scene& s, const Terminal&) {
       EXPECT_EQ(FileBytes(s.host + "/3RDPARTY.DAT"), FixtureBytes("host/3RDPARTY.DAT"));
       EXPECT_EQ(LinkTarget(s.module + "/DUSKFANG.CFG"), s.victim);
     }},
    {"3RDPARTY.DAT a link to a root-only file", Job::kInstall, false,
     [](const Scene& s) {
       unlink((s.host + "/3RDPARTY.DAT").c_str());
       symlink(s.victim.c_str(), (s.host + "/3RDPARTY.DAT").c_str());
     },
     5,
     [](const Scene& s, const Terminal&) {
       EXPECT_EQ(LinkTarget(s.host + "/3RDPARTY.DAT"), s.victim);
       EXPECT_FALSE(PathExists(s.host + "/3RDPARTY.TMP"));
     }},
    {"3RDPARTY.DAT a link to a root-only file, uninstall", Job::kUninstall, false,
     [](const Scene& s) {
       s.Installed();
       unlink((s.host + "/3RDPARTY.DAT").c_str());
       symlink(s.victim.c_str(), (s.host + "/3RDPARTY.DAT").c_str());
     },
     5,
     [](const Scene& s, const Terminal&) {
       EXPECT_EQ(LinkTarget(s.host + "/3RDPARTY.DAT"), s.victim);
       EXPECT_FALSE(PathExists(s.host + "/3RDPARTY.TMP"));
     }},
    {"3RDPARTY.DAT a FIFO", Job::kInstall, false,
     [](const Scene& s) {
       unlink((s.host + "/3RDPARTY.DAT").c_str());
       mkfifo((s.host + "/3RDPARTY.DAT").c_str(), 0666);
     },
     5,
     [](const Scene& s, const Terminal&) {
       EXPECT_TRUE(IsFifo(s.host + "/3RDPARTY.DAT"));
       EXPECT_FALSE(PathExists(s.host + "/3RDPARTY.TMP"));
     }},
    {"3RDPARTY.DAT a link to /dev/zero", Job::kInstall, false,
     [](const Scene& s) {
       unlink((s.host + "/3RDPARTY.DAT").c_str());
       symlink("/dev/zero", (s.host + "/3RDPARTY.DAT").c_str());
     },
     5,
     [](const Scene& s, const Terminal&) {
       EXPECT_EQ(LinkTarget(s.host + "/3RDPARTY.DAT"), "/dev/zero");
       EXPECT_FALSE(PathExists(s.host + "/3RDPARTY.TMP"));
     }},
    {"DUSKFANG another account's link to another directory", Job::kInstall, true,
     [](const Scene& s) { PlantForeignLink(s.victimDirectory, s.module); }, 0,
     [](const Scene& s, const Terminal& terminal) {
       EXPECT_GT(RowWith(terminal, "HALTING...."), 0);
       EXPECT_EQ(FileBytes(s.host + "/3RDPARTY.DAT"), FixtureBytes("host/3RDPARTY.DAT"));
       EXPECT_EQ(NamesIn(s.host), (std::set<std::string>{"3RDPARTY.DAT", "DUSKFANG", "DUSKINST.EXE",
                                                         "DUSKZIP.EXE"}));
       EXPECT_EQ(LinkTarget(s.module), s.victimDirectory);
     }},
    {"the list another account's, 0640", Job::kInstall, true,
     [](const Scene& s) {
       chown((s.host + "/3RDPARTY.DAT").c_str(), 1234, 2345);
       chmod((s.host + "/3RDPARTY.DAT").c_str(), 0640);
     },
     0,
     [](const Scene& s, const Terminal&) {
       EXPECT_EQ(FileBytes(s.host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
       struct stat status;
       ASSERT_EQ(lstat((s.host + "/3RDPARTY.DAT").c_str(), &status), 0);
       EXPECT_EQ(status.st_uid, 1234u);
       EXPECT_EQ(status.st_gid, 2345u);
       EXPECT_EQ(status.st_mode & 07777, 0640u);
     }},
    {"3RDPARTY.DAT and 3rdparty.dat side by side", Job::kInstall, false,
     [](const Scene& s) { WriteFileBytes(s.host + "/3rdparty.dat", kTwinList); }, 0,
     [](const Scene& s, const Terminal&) {
       EXPECT_EQ(FileBytes(s.host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
       EXPECT_EQ(FileBytes(s.host + "/3rdparty.dat"), kTwinList);
       EXPECT_FALSE(PathExists(s.host + "/3RDPARTY.TMP"));
     }},
    {"3RDPARTY.DAT and 3rdparty.dat side by side, uninstall", Job::kUninstall, false,
     [](const Scene& s) {
       s.Installed();
       WriteFileBytes(s.host + "/3rdparty.dat", kTwinList);
     },
     0,
     [](const Scene& s, const Terminal&) {
       EXPECT_EQ(FileBytes(s.host + "/3RDPARTY.DAT"), FixtureBytes("after_uninstall/3RDPARTY.DAT"));
       EXPECT_EQ(FileBytes(s.host + "/3rdparty.dat"), kTwinList);
       EXPECT_FALSE(PathExists(s.host + "/3RDPARTY.TMP"));
     }},
};

TEST(HostileHostTree, NothingPlantedTurnsTheJobAgainstTheMachine) {
  for (const HostileCase& c : kHostileCases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) {
      std::cout << "skipped, needs root: " << c.what << "\n";
      continue;
    }
    Scene scene;
    c.plant(scene);
    Terminal terminal;
    const bool uninstall = c.job == Job::kUninstall;
    StartInstaller(terminal, uninstall ? scene.module : scene.host);
    ASSERT_TRUE(Converse(terminal,
                         uninstall ? UninstallSteps() : InstallationSteps(DosPathOf(scene.host))));
    EXPECT_EQ(terminal.exitStatus, c.exitStatus);
    if (c.exitStatus == 0)
      EXPECT_EQ(terminal.standardOutput, "");
    else
      EXPECT_TRUE(IsRunErrorReport(terminal.standardOutput, c.exitStatus))
          << terminal.standardOutput;
    scene.ExpectOutsideUntouched();
    c.check(scene, terminal);
    ExpectTerminalHandedBack(terminal);
  }
}

// The module directory is renamed away and a link put in its place while the installer waits for
// an answer: what it writes still goes into the directory it entered, and ".." leads back to the
// host directory it was entered from, wherever the renamed directory now lies.
TEST(HostileHostTree, ModuleDirectorySwappedForALinkDuringTheDialogue) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: the link is another account's";
  for (const char* movedTo : {"LORD/MOVED", "MOVED"}) {
    SCOPED_TRACE(movedTo);
    Scene scene;
    const std::string moved = scene.tree.Path(movedTo);
    Terminal terminal;
    StartInstaller(terminal, scene.host);
    std::vector<Step> steps = InstallationSteps(DosPathOf(scene.host));
    steps.insert(steps.begin() + 3, Step{[&](Terminal&) {
                                           rename(scene.module.c_str(), moved.c_str());
                                           PlantForeignLink(scene.victimDirectory, scene.module);
                                           return true;
                                         },
                                         ""});
    ASSERT_TRUE(Converse(terminal, steps));
    scene.ExpectOutsideUntouched();
    EXPECT_EQ(FileBytes(moved + "/DUSKFANG.CFG"), FixtureBytes("after_install/DUSKFANG.CFG"));
    EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
    // Entering DUSKFANG again after the list finds the link and stops there.
    EXPECT_EQ(terminal.exitStatus, 3);
    EXPECT_TRUE(IsRunErrorReport(terminal.standardOutput, 3, "0006:0007"))
        << terminal.standardOutput;
    EXPECT_EQ(NamesIn(moved),
              (std::set<std::string>{"DUSKFANG.CFG", "DUSKINST.EXE", "DUSKZIP.EXE"}));
  }
}

// DUSKFANG is root's or the operator's own link to a directory elsewhere: the installation goes
// into the link's target and steps back with ".." to the host directory it came from.
TEST(HostileHostTree, ModuleDirectoryATrustedLinkInstallsIntoItsTarget) {
  Scene scene;
  scene.outside.MakeDirectory("MODULE");
  const std::string target = scene.outside.Path("MODULE");
  ASSERT_EQ(symlink(target.c_str(), scene.module.c_str()), 0);
  Terminal terminal;
  StartInstaller(terminal, scene.host);
  ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(scene.host))));
  EXPECT_EQ(terminal.exitStatus, 0);
  EXPECT_EQ(terminal.standardOutput, "");
  EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
  EXPECT_EQ(NamesIn(scene.host), (std::set<std::string>{"3RDPARTY.DAT", "DUSKFANG"}));
  EXPECT_EQ(LinkTarget(scene.module), target);
  EXPECT_EQ(NamesIn(target),
            (std::set<std::string>{"DUSKFANG.CFG", "DUSKINST.EXE", "DUSKZIP.EXE", "UNZIPPED.TXT"}));
  EXPECT_EQ(FileBytes(target + "/DUSKFANG.CFG"), FixtureBytes("after_install/DUSKFANG.CFG"));
  EXPECT_EQ(FileBytes(target + "/DUSKZIP.EXE"), FixtureBytes("host/DUSKZIP.EXE"));
  EXPECT_EQ(FileBytes(target + "/UNZIPPED.TXT"), FixtureBytes("after_install/UNZIPPED.TXT"));
  EXPECT_EQ(NamesIn(scene.outside.root), (std::set<std::string>{"ELSEWHERE", "MODULE", "VICTIM"}));
  ExpectTerminalHandedBack(terminal);
}

// The host directory typed through a link: the operator's own or root's link is followed, another
// account's is an invalid directory.
TEST(HostileHostTree, HostDirectoryTypedThroughALink) {
  for (const bool foreign : {false, true}) {
    SCOPED_TRACE(foreign ? "another account's link" : "the operator's own link");
    if (foreign && geteuid() != 0) {
      std::cout << "skipped, needs root: another account's link\n";
      continue;
    }
    Scene scene;
    const std::string link = scene.outside.Path("BBS");
    if (foreign)
      PlantForeignLink(scene.host, link);
    else
      ASSERT_EQ(symlink(scene.host.c_str(), link.c_str()), 0);
    Terminal terminal;
    StartInstaller(terminal, scene.tree.root);
    ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(link))));
    EXPECT_EQ(terminal.exitStatus, 0);
    EXPECT_EQ(terminal.standardOutput, "");
    if (foreign) {
      EXPECT_GT(RowWith(terminal, "INVALID DIRECTORY"), 0);
      EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("host/3RDPARTY.DAT"));
      EXPECT_EQ(NamesIn(scene.host),
                (std::set<std::string>{"3RDPARTY.DAT", "DUSKINST.EXE", "DUSKZIP.EXE"}));
    } else {
      EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"),
                FixtureBytes("after_install/3RDPARTY.DAT"));
      EXPECT_EQ(FileBytes(scene.module + "/DUSKFANG.CFG"),
                FixtureBytes("after_install/DUSKFANG.CFG"));
      EXPECT_EQ(FileBytes(scene.module + "/UNZIPPED.TXT"),
                FixtureBytes("after_install/UNZIPPED.TXT"));
      EXPECT_EQ(NamesIn(scene.host), (std::set<std::string>{"3RDPARTY.DAT", "DUSKFANG"}));
    }
    EXPECT_EQ(NamesIn(scene.outside.root), (std::set<std::string>{"BBS", "ELSEWHERE", "VICTIM"}));
    EXPECT_EQ(FileBytes(scene.victim), kSecret);
    ExpectTerminalHandedBack(terminal);
  }
}

// Started in a directory that is gone: one line on standard error, status 1, the screen never
// touched and nothing made anywhere.
TEST(HostileHostTree, DeletedWorkingDirectoryStopsBeforeTheScreen) {
  ASSERT_FALSE(PathExists("/DUSKFANG")) << "left over from an earlier run";
  Scene scene;
  scene.tree.MakeDirectory("GONE");
  const std::string gone = scene.tree.Path("GONE");
  Terminal terminal;
  StartInstaller(terminal, gone, [&] { rmdir(gone.c_str()); });
  ASSERT_TRUE(Converse(terminal, InstallationSteps("")));
  EXPECT_EQ(terminal.exitStatus, 1);
  EXPECT_EQ(terminal.screenBytes, "");
  EXPECT_EQ(terminal.standardOutput, "");
  ASSERT_FALSE(terminal.standardError.empty());
  EXPECT_EQ(terminal.standardError.find('\n'), terminal.standardError.size() - 1)
      << terminal.standardError;
  EXPECT_FALSE(PathExists("/DUSKFANG"));
  EXPECT_EQ(NamesIn(scene.tree.root), (std::set<std::string>{"LORD"}));
}

// A chain of directories below the tree whose whole path is longer than PATH_MAX.
struct DeepDirectory {
  static constexpr int kDepth = 24;
  const std::string name = std::string(200, 'd');
  int descriptor = -1;  // the deepest directory

  explicit DeepDirectory(const TempTree& tree) {
    descriptor = open(tree.root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < kDepth; ++i) {
      mkdirat(descriptor, name.c_str(), 0755);
      int next = openat(descriptor, name.c_str(), O_RDONLY | O_DIRECTORY);
      close(descriptor);
      descriptor = next;
    }
  }
  // Cut in half, so that the tree's own removal can reach all of it.
  void Split(const TempTree& tree) const {
    int middle = open(tree.root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < kDepth / 2; ++i) {
      int next = openat(middle, name.c_str(), O_RDONLY | O_DIRECTORY);
      close(middle);
      middle = next;
    }
    int root = open(tree.root.c_str(), O_RDONLY | O_DIRECTORY);
    renameat(middle, name.c_str(), root, "SECOND-HALF");
    close(root);
    close(middle);
  }
  void EnterFromTreeRoot() const {
    for (int i = 0; i < kDepth; ++i)
      if (chdir(name.c_str()) != 0) _exit(125);
  }
  void Write(const std::string& relative, const std::string& bytes, mode_t mode) const {
    int fd = openat(descriptor, relative.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << relative;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  std::string Read(const std::string& relative) const {
    int fd = openat(descriptor, relative.c_str(), O_RDONLY);
    if (fd < 0) return "<cannot read " + relative + ">";
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(got));
    close(fd);
    return bytes;
  }
  ~DeepDirectory() { close(descriptor); }
};

TEST(HostileHostTree, DeepWorkingDirectoryInstallsThereAndNowhereElse) {
  ASSERT_FALSE(PathExists("/DUSKFANG")) << "left over from an earlier run";
  TempTree tree;
  DeepDirectory deep(tree);
  for (const char* name : {"DUSKZIP.EXE", "DUSKINST.EXE", "3RDPARTY.DAT"})
    deep.Write(name, FixtureBytes(std::string("host/") + name), 0755);
  Terminal terminal;
  StartInstaller(terminal, tree.root, [&] { deep.EnterFromTreeRoot(); });
  ASSERT_TRUE(Converse(terminal, InstallationSteps("")));
  EXPECT_EQ(terminal.exitStatus, 0);
  EXPECT_EQ(terminal.standardOutput, "");
  EXPECT_EQ(deep.Read("3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
  EXPECT_EQ(deep.Read("DUSKFANG/DUSKFANG.CFG"), FixtureBytes("after_install/DUSKFANG.CFG"));
  EXPECT_EQ(deep.Read("DUSKFANG/UNZIPPED.TXT"), FixtureBytes("after_install/UNZIPPED.TXT"));
  EXPECT_FALSE(PathExists("/DUSKFANG"));
  deep.Split(tree);
}

// Typed as UTF-8, the name reaches the host as UTF-8 again, also in other letter case.
TEST(HostileHostTree, HostDirectoryNamedInUtf8IsTypedAndEntered) {
  for (const char* typed : {"M\u00fcll\\LORD", "m\u00fcll\\lord"}) {
    SCOPED_TRACE(typed);
    TempTree tree;
    tree.MakeDirectory("M\u00fcll");
    ASSERT_EQ(rename(MakeHostDirectory(tree, true).c_str(), tree.Path("M\u00fcll/LORD").c_str()),
              0);
    const std::string host = tree.Path("M\u00fcll/LORD");
    Terminal terminal;
    StartInstaller(terminal, tree.root);
    ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(tree.root) + "\\" + typed)));
    EXPECT_EQ(terminal.exitStatus, 0);
    EXPECT_EQ(terminal.standardOutput, "");
    EXPECT_EQ(FileBytes(host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
    EXPECT_EQ(FileBytes(host + "/DUSKFANG/DUSKFANG.CFG"),
              FixtureBytes("after_install/DUSKFANG.CFG"));
    EXPECT_EQ(NamesIn(tree.root), std::set<std::string>{"M\u00fcll"});
  }
}

// Standard descriptors closed at start are /dev/null for the installer and the archive it runs.
TEST(HostileHostTree, ClosedStandardDescriptorsAreNullForTheArchive) {
  const std::vector<std::vector<int>> closings = {{1}, {2}, {0, 1, 2}};
  for (const std::vector<int>& closed : closings) {
    SCOPED_TRACE(closed.size() == 1 ? std::to_string(closed[0]) : "all three");
    TempTree tree;
    const std::string host = MakeHostDirectory(tree, true);
    WriteFileBytes(host + "/DUSKZIP.EXE", FileBytes(DESCRIPTOR_PROBE));
    Terminal terminal;
    StartInstaller(terminal, host, [&] {
      for (int fd : closed) close(fd);
    });
    ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(host))));
    EXPECT_EQ(terminal.exitStatus, 0);
    EXPECT_EQ(FileBytes(host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
    std::string seen = FileBytes(host + "/DUSKFANG/DESCRIPTORS");
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = seen.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(seen.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << seen;
    for (int fd : closed) EXPECT_EQ(lines[fd], "/dev/null") << "descriptor " << fd;
  }
}

// ---- Another local account at work while root installs ----

// Every account may walk the tree to the host directory, as on a real host.
void OpenToEveryAccount(const Scene& scene) {
  ASSERT_EQ(chmod(scene.tree.root.c_str(), 0755), 0);
  ASSERT_EQ(chmod(scene.outside.root.c_str(), 0755), 0);
}

void GiveTo(const std::string& path, uid_t owner, gid_t group, mode_t mode) {
  ASSERT_EQ(lchown(path.c_str(), owner, group), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// The tree open to every account, the host directory `owner`'s with `mode`.
void ShareHost(const Scene& scene, uid_t owner, gid_t group, mode_t mode) {
  OpenToEveryAccount(scene);
  GiveTo(scene.host, owner, group, mode);
}

std::string ModeText(mode_t mode) {
  char text[8];
  snprintf(text, sizeof text, "0%o", static_cast<unsigned>(mode & 07777));
  return text;
}

struct stat LinkStatus(const std::string& path) {
  struct stat status = {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

// A sanitized build's leak check stops the world by ptrace, which fails under strace and in a
// set-id process; it would end such a run with status 1.
constexpr char kNoLeakCheck[] = "detect_leaks=0";
#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Runs the installer under strace, every call of `call` held back by `microseconds` as it
// begins: a helper that inotify wakes then acts well before the installer's next step.
std::function<void()> SlowedAt(const std::string& call, int microseconds) {
  return [call, microseconds] {
    setenv("TERM", "xterm", 1);
    setenv("ASAN_OPTIONS", kNoLeakCheck, 1);
    const std::string trace = "trace=" + call;
    const std::string inject = "inject=" + call + ":delay_enter=" + std::to_string(microseconds);
    execl("/usr/bin/strace", "strace", "-o", "/dev/null", "-e", trace.c_str(), "-e", inject.c_str(),
          DUSKINST_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  };
}

// Runs the installer as `account`; the terminal becomes the account's, as its login's would.
std::function<void()> AsAccount(const HostileAccount& account, const char* program) {
  return [&account, program] {
    if (fchown(STDIN_FILENO, account.uid, account.gid) != 0) _exit(125);
    account.Become();
    setenv("TERM", "xterm", 1);
    setenv("ASAN_OPTIONS", kNoLeakCheck, 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  };
}

// A program that records, when run, the user it ran as.
std::string RecorderScript(const std::string& record) {
  return "#!/bin/sh\nid -u > " + record + "\n";
}

// The host directory's owner (the BBS's own account) renames a hard link of a root-owned file
// of its group onto 3RDPARTY.TMP as soon as root has written it and put it there, in an
// uninstall. That file keeps its owner, group, mode and bytes; the rename finds the name no
// longer holds the list it wrote and refuses, the old list kept: the operator sees the run-error
// report of code 5.
TEST(HostileAccount, TemporarySwappedForAHardLinkBeforeTheRenameGivesNothingAway) {
  HostileAccount bbs("a");
  if (!bbs.reason.empty()) GTEST_SKIP() << bbs.reason;
  Scene scene;
  OpenToEveryAccount(scene);
  scene.Installed();
  GiveTo(scene.host, bbs.uid, bbs.gid, 0755);
  GiveTo(scene.host + "/3RDPARTY.DAT", bbs.uid, bbs.gid, 0644);
  const std::string groupFile = scene.outside.Path("GROUPFILE");
  WriteFileBytes(groupFile, kSecret);
  GiveTo(groupFile, 0, bbs.gid, 0660);
  AccountHelper helper;
  const std::string listBefore = FileBytes(scene.host + "/3RDPARTY.DAT");
  // Once the written list is in place as 3RDPARTY.TMP, before it replaces the old one.
  StartHelper(helper, bbs, [&](int, int reports) {
    if (!AwaitEntryEvent(reports, scene.host, IN_MOVED_TO, "3RDPARTY.TMP")) _exit(1);
    const std::string swap = scene.host + "/SWAP";
    const bool swapped = link(groupFile.c_str(), swap.c_str()) == 0 &&
                         rename(swap.c_str(), (scene.host + "/3RDPARTY.TMP").c_str()) == 0;
    Report(reports, swapped ? "swapped" : "not swapped: " + std::string(strerror(errno)));
  });
  ASSERT_EQ(NextReport(helper), "ready");
  Terminal terminal;
  StartInstaller(terminal, scene.module, SlowedAt("fsync", 500000));
  ASSERT_TRUE(Converse(terminal, UninstallSteps()));
  EXPECT_EQ(NextReport(helper), "swapped");
  const struct stat status = LinkStatus(groupFile);
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_EQ(status.st_gid, bbs.gid);
  EXPECT_EQ(ModeText(status.st_mode), "0660");
  EXPECT_EQ(FileBytes(groupFile), kSecret);
  EXPECT_EQ(terminal.exitStatus, 5);
  EXPECT_TRUE(IsRunErrorReport(terminal.standardOutput, 5, "0004:000E")) << terminal.standardOutput;
  EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), listBefore) << "the old list is not kept";
  ExpectTerminalHandedBack(terminal);
}

// An account plants 3RDPARTY.TMP (in either spelling), 0666, and holds it open for reading and
// writing; root's list is private (0600). Where the planted file is not to be trusted (the
// directory is root's and others may write it) the installation stops with the run-error
// report of code 5 before anything is written; where the account owns the directory its file
// is removed and a fresh one made. Either way it reads nothing of the list and its writes reach
// no list.
TEST(HostileAccount, PlantedTemporaryHeldOpenGetsNothingOfTheList) {
  HostileAccount planter("a");
  if (!planter.reason.empty()) GTEST_SKIP() << planter.reason;
  const struct {
    const char* what;
    bool planterOwnsHost;
    mode_t hostMode;
    const char* name;
    int exitStatus;
  } cases[] = {
      {"root's sticky world-writable directory", false, 01777, "3RDPARTY.TMP", 5},
      {"root's world-writable directory, lower case", false, 0777, "3rdparty.tmp", 5},
      {"the planter's own directory", true, 0755, "3RDPARTY.TMP", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    ShareHost(scene, c.planterOwnsHost ? planter.uid : 0, 0, c.hostMode);
    ASSERT_EQ(chmod((scene.host + "/3RDPARTY.DAT").c_str(), 0600), 0);
    const std::string planted = scene.host + "/" + c.name;
    AccountHelper helper;
    StartHelper(helper, planter, [&](int orders, int reports) {
      umask(0);
      const int fd = open(planted.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
      Report(reports, fd >= 0 ? "ready" : "cannot plant");
      if (NextOrder(orders) != "look") _exit(1);
      char bytes[65536];
      const ssize_t got = pread(fd, bytes, sizeof bytes, 0);
      const bool wrote = pwrite(fd, "PLANTED\r\n", 9, 0) == 9;
      Report(reports, "read " + std::to_string(got) + (wrote ? ", wrote" : ", could not write"));
    });
    ASSERT_EQ(NextReport(helper), "ready");
    Terminal terminal;
    StartInstaller(terminal, scene.host);
    ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(scene.host))));
    Order(helper, "look");
    EXPECT_EQ(NextReport(helper), "read 0, wrote");
    EXPECT_EQ(terminal.exitStatus, c.exitStatus);
    if (c.exitStatus != 0) {
      EXPECT_TRUE(IsRunErrorReport(terminal.standardOutput, c.exitStatus, "0004:0002"))
          << terminal.standardOutput;
      EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("host/3RDPARTY.DAT"));
      EXPECT_EQ(FileBytes(planted), "PLANTED\r\n");
    } else {
      EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"),
                FixtureBytes("after_install/3RDPARTY.DAT"));
      EXPECT_FALSE(PathExists(planted));
    }
    EXPECT_EQ(ModeText(LinkStatus(scene.host + "/3RDPARTY.DAT").st_mode), "0600");
  }
}

// In a helper: once root has moved the archive into the module directory, renames the
// account's own program onto it.
void SwapArchiveOnceMovedIn(const Scene& scene, const std::string& record, int reports) {
  if (!AwaitEntryEvent(reports, scene.module, IN_MOVED_TO, "DUSKZIP.EXE")) _exit(1);
  const std::string own = scene.module + "/OWN";
  WriteFileBytes(own, RecorderScript(record));
  chmod(own.c_str(), 0755);
  const bool swapped = rename(own.c_str(), (scene.module + "/DUSKZIP.EXE").c_str()) == 0;
  Report(reports, swapped ? "swapped" : "not swapped");
}

// The installation, with a step that waits for the helper's swap: were the archive moved in,
// the account would swap it before the questions are answered.
bool InstallAwaitingTheSwap(Terminal& terminal, const Scene& scene, AccountHelper& helper) {
  StartInstaller(terminal, scene.host);
  std::vector<Step> steps = InstallationSteps(DosPathOf(scene.host));
  steps.insert(steps.begin() + 3,
               Step{[&](Terminal&) { return NextReport(helper) == "swapped"; }, ""});
  return Converse(terminal, steps);
}

// The module directory was not reused: "ERROR CREATING DUSKFANG", "HALTING....", nothing moved
// into it and nothing of the account's run.
void ExpectModuleDirectoryNotReused(const Terminal& terminal, const Scene& scene,
                                    const std::string& record) {
  EXPECT_EQ(terminal.exitStatus, 0);
  EXPECT_GT(RowWith(terminal, "ERROR CREATING DUSKFANG"), 0);
  EXPECT_GT(RowWith(terminal, "HALTING...."), 0);
  EXPECT_FALSE(PathExists(record)) << "the account's program ran as uid " << FileBytes(record);
  EXPECT_EQ(NamesIn(scene.module), std::set<std::string>{});
  EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("host/3RDPARTY.DAT"));
  ExpectTerminalHandedBack(terminal);
}

// In a sticky world-writable host directory an account makes DUSKFANG, its own, and stands
// ready to put its own program in place of the archive once root moves it in. The operator
// sees "ERROR CREATING DUSKFANG" and "HALTING....": the directory is not reused, nothing is
// moved and nothing of the account's runs.
TEST(HostileAccount, PlantedModuleDirectoryIsNotReused) {
  HostileAccount planter("a");
  if (!planter.reason.empty()) GTEST_SKIP() << planter.reason;
  Scene scene;
  ShareHost(scene, 0, 0, 01777);
  const std::string record = scene.outside.Path("RAN");
  AccountHelper helper;
  StartHelper(helper, planter, [&](int, int reports) {
    if (mkdir(scene.module.c_str(), 0755) != 0) _exit(1);
    SwapArchiveOnceMovedIn(scene, record, reports);
  });
  ASSERT_EQ(NextReport(helper), "ready");
  Terminal terminal;
  ASSERT_TRUE(InstallAwaitingTheSwap(terminal, scene, helper));
  ExpectModuleDirectoryNotReused(terminal, scene, record);
  EXPECT_EQ(RowWith(terminal, "ERROR Fixed..."), 0);
}

// With no directory planted, an account puts its own DUSKZIP.EXE in the sticky world-writable
// host directory: a file, its link to one, or a script naming its own interpreter. The operator
// sees "Cannot move DUSKZIP.EXE - Access denied" among an otherwise normal installation, and
// nothing of the account's runs.
TEST(HostileAccount, PlantedArchiveIsNeitherMovedNorRun) {
  HostileAccount planter("a");
  if (!planter.reason.empty()) GTEST_SKIP() << planter.reason;
  enum class Form { kFile, kLink, kInterpreter };
  for (const Form form : {Form::kFile, Form::kLink, Form::kInterpreter}) {
    SCOPED_TRACE(form == Form::kFile ? "a file" : form == Form::kLink ? "a link" : "a script");
    Scene scene;
    ShareHost(scene, 0, 0, 01777);
    const std::string record = scene.outside.Path("RAN");
    const std::string archive = scene.host + "/DUSKZIP.EXE";
    const std::string own = scene.outside.Path("OWN");
    WriteFileBytes(own, RecorderScript(record));
    GiveTo(own, planter.uid, planter.gid, 0755);
    ASSERT_EQ(unlink(archive.c_str()), 0);
    if (form == Form::kLink) {
      ASSERT_EQ(symlink(own.c_str(), archive.c_str()), 0);
      GiveTo(archive, planter.uid, planter.gid, 0755);
    } else {
      WriteFileBytes(archive, form == Form::kFile ? RecorderScript(record) : "#!" + own + "\n");
      GiveTo(archive, planter.uid, planter.gid, 0755);
    }
    Terminal terminal;
    StartInstaller(terminal, scene.host);
    ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(scene.host))));
    EXPECT_EQ(terminal.exitStatus, 0);
    EXPECT_EQ(TimesWritten(terminal, "Cannot move DUSKZIP.EXE - Access denied"), 1);
    EXPECT_EQ(TimesWritten(terminal, "DUSKINST.EXE moved to DUSKFANG\\DUSKINST.EXE"), 1);
    EXPECT_FALSE(PathExists(record)) << "the account's program ran as uid " << FileBytes(record);
    EXPECT_TRUE(PathExists(archive));
    EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
    EXPECT_EQ(NamesIn(scene.module), (std::set<std::string>{"DUSKFANG.CFG", "DUSKINST.EXE"}));
  }
}

// While root writes its private list into 3RDPARTY.TMP, another account opens the temporary as
// soon as it appears: it is root's alone (0600) until it is the list, so the open is refused.
TEST(HostileAccount, TemporaryIsPrivateWhileWritten) {
  HostileAccount reader("a");
  if (!reader.reason.empty()) GTEST_SKIP() << reader.reason;
  Scene scene;
  ShareHost(scene, 0, 0, 01777);
  ASSERT_EQ(chmod((scene.host + "/3RDPARTY.DAT").c_str(), 0600), 0);
  // Where the new list is written until its close puts it in place.
  const std::string temporary = scene.host + "/.3RDPARTY.TMP.duskinst-new";
  AccountHelper helper;
  StartHelper(helper, reader, [&](int orders, int reports) {
    if (!AwaitEntryEvent(reports, scene.host, IN_CREATE, ".3RDPARTY.TMP.duskinst-new")) _exit(1);
    struct stat status = {};
    lstat(temporary.c_str(), &status);
    const int fd = open(temporary.c_str(), O_RDONLY);
    Report(reports, "mode " + ModeText(status.st_mode) +
                        (fd >= 0 ? ", opened" : ", " + std::string(strerror(errno))));
    if (fd < 0 || NextOrder(orders) != "read") return;
    char bytes[65536];
    Report(reports, "read " + std::to_string(read(fd, bytes, sizeof bytes)));
  });
  ASSERT_EQ(NextReport(helper), "ready");
  Terminal terminal;
  StartInstaller(terminal, scene.host, SlowedAt("fsync", 200000));
  ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(scene.host))));
  const std::string seen = NextReport(helper);
  EXPECT_EQ(seen, "mode 0600, Permission denied");
  if (seen.find("opened") != std::string::npos) {
    Order(helper, "read");
    ADD_FAILURE() << "the account " << NextReport(helper) << " bytes of root's list";
  }
  EXPECT_EQ(terminal.exitStatus, 0);
  EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
  EXPECT_EQ(ModeText(LinkStatus(scene.host + "/3RDPARTY.DAT").st_mode), "0600");
}

// The operator's umask 000 makes nothing the installer creates writable by others.
TEST(HostileAccount, UmaskZeroMakesNothingWritableByOthers) {
  Scene scene;
  Terminal terminal;
  StartInstaller(terminal, scene.host, [] { umask(0); });
  ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(scene.host))));
  EXPECT_EQ(terminal.exitStatus, 0);
  EXPECT_EQ(ModeText(LinkStatus(scene.module).st_mode), "0755");
  EXPECT_EQ(ModeText(LinkStatus(scene.module + "/DUSKFANG.CFG").st_mode), "0644");
  EXPECT_EQ(FileBytes(scene.module + "/DUSKFANG.CFG"), FixtureBytes("after_install/DUSKFANG.CFG"));
}

// Ctrl-C at the pause after "CFG file is written" ends the program (status 255); the
// configuration file it wrote is in place all the same, not left owner-only.
TEST(HostileAccount, ConfigurationWrittenBeforeABreakIsInPlace) {
  Scene scene;
  Terminal terminal;
  StartInstaller(terminal, scene.host);
  std::vector<Step> steps = InstallationSteps(DosPathOf(scene.host));
  steps.resize(6);
  steps.back().keys = "\x03";
  ASSERT_TRUE(Converse(terminal, steps));
  EXPECT_EQ(terminal.exitStatus, 255);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(ModeText(LinkStatus(scene.module + "/DUSKFANG.CFG").st_mode),
            ModeText(0666 & ~mask & ~022));
}

// In a sticky world-writable host directory, an account's exact-spelt 3RDPARTY.DAT beside
// root's 3rdparty.dat is not taken for the list: the run-error report of code 5, and neither
// file changes.
TEST(HostileAccount, AnAccountsTwinOfTheListIsRefused) {
  HostileAccount planter("a");
  if (!planter.reason.empty()) GTEST_SKIP() << planter.reason;
  Scene scene;
  ShareHost(scene, 0, 0, 01777);
  ASSERT_EQ(rename((scene.host + "/3RDPARTY.DAT").c_str(), (scene.host + "/3rdparty.dat").c_str()),
            0);
  WriteFileBytes(scene.host + "/3RDPARTY.DAT", kTwinList);
  GiveTo(scene.host + "/3RDPARTY.DAT", planter.uid, planter.gid, 0644);
  Terminal terminal;
  StartInstaller(terminal, scene.host);
  ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(scene.host))));
  EXPECT_EQ(terminal.exitStatus, 5);
  EXPECT_TRUE(IsRunErrorReport(terminal.standardOutput, 5, "0004:0001")) << terminal.standardOutput;
  EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), kTwinList);
  EXPECT_EQ(FileBytes(scene.host + "/3rdparty.dat"), FixtureBytes("host/3RDPARTY.DAT"));
  EXPECT_FALSE(PathExists(scene.host + "/3RDPARTY.TMP"));
}

// A set-user-ID or set-group-ID root copy of the program, started by an account: one line on
// standard error and status 1, before the terminal is touched.
TEST(HostileAccount, SetIdRunIsRefusedBeforeTheTerminal) {
  HostileAccount user("a");
  if (!user.reason.empty()) GTEST_SKIP() << user.reason;
  for (const mode_t mode : {04755, 02755}) {
    SCOPED_TRACE(ModeText(mode));
    // A set-group-ID process cannot read its own /proc entries, so a sanitized build's leak check
    // neither sees its options nor works there, and writes its failure to standard error.
    if (mode == 02755 && kSanitized) continue;
    Scene scene;
    OpenToEveryAccount(scene);
    const std::string copy = scene.outside.Path("duskinst");
    WriteFileBytes(copy, FileBytes(DUSKINST_PROGRAM));
    GiveTo(copy, 0, 0, mode);
    Terminal terminal;
    StartInstaller(terminal, scene.host, AsAccount(user, copy.c_str()));
    ASSERT_TRUE(Converse(terminal, {{[](Terminal& t) { return MenuDrawn(t, 1); }, "q"}}));
    EXPECT_EQ(terminal.exitStatus, 1);
    EXPECT_EQ(terminal.screenBytes, "");
    EXPECT_EQ(terminal.standardOutput, "");
    const std::string& said = terminal.standardError;
    EXPECT_TRUE(!said.empty() && said.find('\n') == said.size() - 1) << "not one line: " << said;
  }
}

// The trust rule seen by an ordinary account, so that no half of it hides behind root: links and
// module directories owned by root, by the running account, by a third account, in directories
// of root and of that third account.
TEST(HostileAccount, TrustByOwnerAsAnOrdinaryAccount) {
  HostileAccount user("a");
  HostileAccount third("b");
  if (!user.reason.empty()) GTEST_SKIP() << user.reason;
  if (!third.reason.empty()) GTEST_SKIP() << third.reason;
  enum class Owner { kRoot, kUser, kThird };
  auto uidOf = [&](Owner owner) {
    return owner == Owner::kRoot ? 0 : owner == Owner::kUser ? user.uid : third.uid;
  };
  const struct {
    const char* what;
    bool link;     // the host directory typed through a link; else a module directory there
    Owner holder;  // the owner of the directory holding the link or module directory
    Owner owner;   // the owner of the link or module directory
    bool used;
  } cases[] = {
      {"root's link in root's directory", true, Owner::kRoot, Owner::kRoot, true},
      {"the user's link in root's directory", true, Owner::kRoot, Owner::kUser, true},
      {"a third account's link in root's directory", true, Owner::kRoot, Owner::kThird, false},
      {"a third account's link in its own directory", true, Owner::kThird, Owner::kThird, true},
      {"root's link in a third account's directory", true, Owner::kThird, Owner::kRoot, true},
      {"root's module directory, host world-writable", false, Owner::kRoot, Owner::kRoot, true},
      {"the user's module directory, host world-writable", false, Owner::kRoot, Owner::kUser, true},
      {"a third account's module directory, host root's and world-writable", false, Owner::kRoot,
       Owner::kThird, false},
      {"a third account's module directory, host its own and world-writable", false, Owner::kThird,
       Owner::kThird, true},
      {"root's module directory, host a third account's and world-writable", false, Owner::kThird,
       Owner::kRoot, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    OpenToEveryAccount(scene);
    for (const char* name : {"3RDPARTY.DAT", "DUSKZIP.EXE", "DUSKINST.EXE"})
      GiveTo(scene.host + "/" + name, user.uid, user.gid, 0755);
    std::string answer = DosPathOf(scene.host);
    if (c.link) {
      GiveTo(scene.host, user.uid, user.gid, 0755);
      scene.outside.MakeDirectory("LINKS");
      GiveTo(scene.outside.Path("LINKS"), uidOf(c.holder), 0, 0755);
      ASSERT_EQ(symlink(scene.host.c_str(), scene.outside.Path("LINKS/BBS").c_str()), 0);
      ASSERT_EQ(lchown(scene.outside.Path("LINKS/BBS").c_str(), uidOf(c.owner), 0), 0);
      answer = DosPathOf(scene.outside.Path("LINKS/BBS"));
    } else {
      GiveTo(scene.host, uidOf(c.holder), 0, 01777);
      ASSERT_EQ(mkdir(scene.module.c_str(), 0777), 0);
      GiveTo(scene.module, uidOf(c.owner), 0, 0777);
    }
    Terminal terminal;
    StartInstaller(terminal, scene.host, AsAccount(user, DUSKINST_PROGRAM));
    ASSERT_TRUE(Converse(terminal, InstallationSteps(answer)));
    EXPECT_EQ(terminal.exitStatus, 0);
    EXPECT_EQ(terminal.standardOutput, "");
    if (c.used) {
      EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"),
                FixtureBytes("after_install/3RDPARTY.DAT"));
      EXPECT_EQ(FileBytes(scene.module + "/UNZIPPED.TXT"),
                FixtureBytes("after_install/UNZIPPED.TXT"));
    } else {
      EXPECT_GT(RowWith(terminal, c.link ? "INVALID DIRECTORY" : "HALTING...."), 0);
      EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("host/3RDPARTY.DAT"));
    }
  }
}

// A self-unpacking archive of `members` (name, bytes) as the file `archive`.
void MakeArchiveOf(const Scene& scene,
                   const std::vector<std::pair<std::string, std::string>>& members,
                   const std::string& archive) {
  scene.outside.MakeDirectory("MEMBERS");
  for (const auto& [name, bytes] : members)
    WriteFileBytes(scene.outside.Path("MEMBERS/" + name), bytes);
  MakeSelfUnpackingArchive(scene.outside.Path("MEMBERS"), archive);
  std::filesystem::remove_all(scene.outside.Path("MEMBERS"));
}

// A self-unpacking archive of the account's own, whose member PLANTED.TXT would show that root
// unpacked it.
std::string PlantedArchiveBytes(const Scene& scene) {
  const std::string archive = scene.outside.Path("PLANTED.EXE");
  MakeArchiveOf(scene, {{"PLANTED.TXT", "the account's member\r\n"}}, archive);
  const std::string bytes = FileBytes(archive);
  unlink(archive.c_str());
  return bytes;
}

// In a helper: once root has moved both delivered files (DUSKINST.EXE goes second), writes
// `bytes` over `path` in place, through a name or a permission the account has.
void WriteAfterTheMoves(const Scene& scene, const std::string& path, const std::string& bytes,
                        int reports) {
  if (!AwaitEntryEvent(reports, scene.host, IN_MOVED_FROM, "DUSKINST.EXE")) _exit(1);
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  const bool wrote =
      fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  Report(reports, wrote ? "written" : "not written: " + std::string(strerror(errno)));
}

// The installation with a step that waits for the helper's report after the moves.
std::vector<Step> StepsAwaiting(const std::string& hostAnswer, AccountHelper& helper,
                                const std::string& report) {
  std::vector<Step> steps = InstallationSteps(hostAnswer);
  steps.insert(steps.begin() + 3, Step{[&helper, report](Terminal&) {
                                         EXPECT_EQ(NextReport(helper), report);
                                         return true;
                                       },
                                       ""});
  return steps;
}

// How root's DUSKZIP.EXE is left open to another account's changes.
enum class Form { kHardLink, kGroupWritable, kOtherWritable, kAclEntry };

// The host directory's DUSKZIP.EXE made one `planter` may change, in `form` with `mode`;
// `writeThrough` the path the account writes it by once root has moved it.
void MakeArchiveChangeable(const Scene& scene, const HostileAccount& planter, Form form,
                           mode_t mode, std::string* writeThrough) {
  const std::string archive = scene.host + "/DUSKZIP.EXE";
  *writeThrough = scene.module + "/DUSKZIP.EXE";
  if (form == Form::kHardLink) {
    *writeThrough = scene.outside.Path("GROUPFILE");
    const std::string& groupFile = *writeThrough;
    WriteFileBytes(groupFile, "");
    GiveTo(groupFile, 0, planter.gid, mode);
    ASSERT_EQ(unlink(archive.c_str()), 0);
    AccountHelper linker;
    StartHelper(linker, planter, [&](int, int reports) {
      Report(reports, link(groupFile.c_str(), archive.c_str()) == 0 ? "linked" : "no link");
    });
    ASSERT_EQ(NextReport(linker), "linked");
    // The operator copies the archive over the name, as cp does: into the file it names.
    WriteFileBytes(archive, FixtureBytes("host/DUSKZIP.EXE"));
  } else if (form == Form::kGroupWritable) {
    GiveTo(archive, 0, planter.gid, mode);
  } else if (form == Form::kOtherWritable) {
    GiveTo(archive, 0, 0, mode);
  } else {
    GiveTo(archive, 0, 0, mode);
    const std::string grant = "setfacl -m u:" + planter.name + ":rw " + archive;
    ASSERT_EQ(std::system(grant.c_str()), 0) << grant;
  }
}

// A DUSKZIP.EXE owned by root that another account may change: a root-owned file of the
// account's group hard-linked as DUSKZIP.EXE in root's sticky world-writable host directory
// (before the operator copies the archive over it), the operator's own copy left writable by a
// group or by all, or given an ACL entry for the account. Once root has moved it, the account
// writes a script or an archive of its own into it, before the questions are answered. The
// hard link is not moved ("Cannot move DUSKZIP.EXE - Access denied"); any other is moved but
// neither started nor unpacked: one line says why. Nothing of the account's runs.
TEST(HostileAccount, ArchiveAnotherAccountMayChangeIsNeitherRunNorUnpacked) {
  HostileAccount planter("a");
  if (!planter.reason.empty()) GTEST_SKIP() << planter.reason;
  const struct {
    const char* what;
    Form form;
    mode_t mode;
    bool script;  // else an archive of the account's own
  } cases[] = {
      {"a hard link of root's group file, a script written", Form::kHardLink, 0775, true},
      {"a hard link of root's group file, an archive written", Form::kHardLink, 0660, false},
      {"root's 0775 copy of the account's group, a script written", Form::kGroupWritable, 0775,
       true},
      {"root's 0664 copy of the account's group, an archive written", Form::kGroupWritable, 0664,
       false},
      {"root's 0757 copy, a script written", Form::kOtherWritable, 0757, true},
      {"root's 0755 copy with u:account:rw, a script written", Form::kAclEntry, 0755, true},
      {"root's 0755 copy with u:account:rw, an archive written", Form::kAclEntry, 0755, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    ShareHost(scene, 0, 0, 01777);
    const std::string record = scene.outside.Path("RAN");
    const std::string bytes = c.script ? RecorderScript(record) : PlantedArchiveBytes(scene);
    std::string writeThrough;
    ASSERT_NO_FATAL_FAILURE(MakeArchiveChangeable(scene, planter, c.form, c.mode, &writeThrough));
    AccountHelper helper;
    StartHelper(helper, planter,
                [&](int, int reports) { WriteAfterTheMoves(scene, writeThrough, bytes, reports); });
    ASSERT_EQ(NextReport(helper), "ready");
    Terminal terminal;
    StartInstaller(terminal, scene.host);
    ASSERT_TRUE(Converse(terminal, StepsAwaiting(DosPathOf(scene.host), helper, "written")));
    EXPECT_EQ(terminal.exitStatus, 0);
    EXPECT_EQ(terminal.standardOutput, "");
    EXPECT_FALSE(PathExists(record)) << "the account's program ran as uid " << FileBytes(record);
    EXPECT_FALSE(PathExists(scene.module + "/PLANTED.TXT")) << "root unpacked the account's file";
    EXPECT_FALSE(PathExists(scene.module + "/UNZIPPED.TXT"));
    EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
    if (c.form == Form::kHardLink) {
      EXPECT_EQ(TimesWritten(terminal, "Cannot move DUSKZIP.EXE - Access denied"), 1);
      EXPECT_EQ(NamesIn(scene.module), (std::set<std::string>{"DUSKFANG.CFG", "DUSKINST.EXE"}));
    } else {
      EXPECT_EQ(TimesWritten(terminal, "DUSKZIP.EXE not run: another account may change it"), 1);
      EXPECT_EQ(FileBytes(scene.module + "/DUSKZIP.EXE"), bytes);
    }
    ExpectTerminalHandedBack(terminal);
  }
}

// In a host directory others may write that is not sticky (root's 0777, or root's set-group-ID
// directory 2775 of the account's group), the account exchanges the names DUSKZIP.EXE and its
// own program after root has checked the archive and before it renames it (the rename slowed,
// the account woken by root's first look into DUSKFANG). What lands in DUSKFANG is not what was
// checked: the move is refused ("Cannot move DUSKZIP.EXE - Access denied"), the account's file
// goes back to the host directory, and nothing of the account's runs.
TEST(HostileAccount, ArchiveExchangedDuringTheMoveIsNotRun) {
  HostileAccount planter("a");
  if (!planter.reason.empty()) GTEST_SKIP() << planter.reason;
  const struct {
    const char* what;
    bool group;
    mode_t mode;
  } cases[] = {{"root's 0777 directory", false, 0777},
               {"root's 2775 directory of the account's group", true, 02775}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    ShareHost(scene, 0, c.group ? planter.gid : 0, c.mode);
    const std::string record = scene.outside.Path("RAN");
    const std::string own = scene.host + "/OWN";
    AccountHelper helper;
    StartHelper(helper, planter, [&](int, int reports) {
      WriteFileBytes(own, RecorderScript(record));
      chmod(own.c_str(), 0755);
      if (!AwaitEntryEvent(reports, scene.host, IN_OPEN, "DUSKFANG")) _exit(1);
      // Root's checks take well under this; its rename waits far longer.
      usleep(100000);
      const bool exchanged = renameat2(AT_FDCWD, (scene.host + "/DUSKZIP.EXE").c_str(), AT_FDCWD,
                                       own.c_str(), RENAME_EXCHANGE) == 0;
      Report(reports, exchanged ? "exchanged" : "not exchanged: " + std::string(strerror(errno)));
    });
    ASSERT_EQ(NextReport(helper), "ready");
    Terminal terminal;
    StartInstaller(terminal, scene.host, SlowedAt("renameat", 500000));
    ASSERT_TRUE(Converse(terminal, StepsAwaiting(DosPathOf(scene.host), helper, "exchanged")));
    EXPECT_EQ(terminal.exitStatus, 0);
    EXPECT_FALSE(PathExists(record)) << "the account's program ran as uid " << FileBytes(record);
    EXPECT_EQ(TimesWritten(terminal, "Cannot move DUSKZIP.EXE - Access denied"), 1);
    EXPECT_EQ(NamesIn(scene.module), (std::set<std::string>{"DUSKFANG.CFG", "DUSKINST.EXE"}));
    EXPECT_EQ(FileBytes(scene.host + "/DUSKZIP.EXE"), RecorderScript(record));
    EXPECT_EQ(FileBytes(own), FixtureBytes("host/DUSKZIP.EXE"));
    EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
    ExpectTerminalHandedBack(terminal);
  }
}

// A root-owned symbolic link to "." or "..", hard-linked as DUSKFANG into root's sticky
// world-writable host directory (made here by root: with fs.protected_hardlinks=0 any account
// could). A link with two names is not followed: "ERROR CREATING DUSKFANG", "HALTING....", and
// nothing is written into the host directory or its parent.
TEST(HostileAccount, HardLinkedRootLinkIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: the link is root's";
  for (const char* target : {".", ".."}) {
    SCOPED_TRACE(target);
    Scene scene;
    ShareHost(scene, 0, 0, 01777);
    const std::string original = scene.tree.Path("ROOTLINK");
    ASSERT_EQ(symlink(target, original.c_str()), 0);
    ASSERT_EQ(linkat(AT_FDCWD, original.c_str(), AT_FDCWD, scene.module.c_str(), 0), 0);
    ASSERT_EQ(LinkStatus(scene.module).st_nlink, 2u);
    Terminal terminal;
    StartInstaller(terminal, scene.host);
    ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(scene.host))));
    EXPECT_EQ(terminal.exitStatus, 0);
    EXPECT_GT(RowWith(terminal, "HALTING...."), 0);
    EXPECT_EQ(RowWith(terminal, "ERROR Fixed..."), 0);
    EXPECT_EQ(NamesIn(scene.host),
              (std::set<std::string>{"3RDPARTY.DAT", "DUSKFANG", "DUSKINST.EXE", "DUSKZIP.EXE"}));
    EXPECT_EQ(NamesIn(scene.tree.root), (std::set<std::string>{"LORD", "ROOTLINK"}));
    EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("host/3RDPARTY.DAT"));
  }
}

// Root's 0755 host directory holds a DUSKFANG of the BBS account, given to it after an earlier
// installation; the account stands ready to put its own program in place of the archive once
// root moves it in. The directory is not reused ("HALTING...."): nothing moved, nothing run.
TEST(HostileAccount, ModuleDirectoryOfAFourthAccountIsNotReused) {
  HostileAccount bbs("a");
  if (!bbs.reason.empty()) GTEST_SKIP() << bbs.reason;
  Scene scene;
  ShareHost(scene, 0, 0, 0755);
  ASSERT_EQ(mkdir(scene.module.c_str(), 0755), 0);
  GiveTo(scene.module, bbs.uid, bbs.gid, 0755);
  const std::string record = scene.outside.Path("RAN");
  AccountHelper helper;
  StartHelper(helper, bbs,
              [&](int, int reports) { SwapArchiveOnceMovedIn(scene, record, reports); });
  ASSERT_EQ(NextReport(helper), "ready");
  Terminal terminal;
  ASSERT_TRUE(InstallAwaitingTheSwap(terminal, scene, helper));
  ExpectModuleDirectoryNotReused(terminal, scene, record);
}

// Reinstalled into root's world-writable DUSKFANG of an earlier installation, where the account
// has hard-linked a root-owned 0660 file of its group as the archive's README.TXT. A file with a
// second name there is not the installer's to replace: "Cannot unpack README.TXT - Access
// denied", and the account's file keeps its bytes and mode. (Replaced, it became a fresh
// README.TXT of root and that group, 0660, which the account rewrote.)
TEST(HostileAccount, ReplacedMemberIsNotLeftWritableToTheAccount) {
  HostileAccount planter("a");
  if (!planter.reason.empty()) GTEST_SKIP() << planter.reason;
  Scene scene;
  ShareHost(scene, 0, 0, 0755);
  const std::string vendors = "the vendor's readme\r\n";
  MakeArchiveOf(scene, {{"README.TXT", vendors}}, scene.host + "/DUSKZIP.EXE");
  ASSERT_EQ(mkdir(scene.module.c_str(), 0777), 0);
  ASSERT_EQ(chmod(scene.module.c_str(), 0777), 0);
  const std::string groupFile = scene.outside.Path("GROUPFILE");
  WriteFileBytes(groupFile, "the account's own\r\n");
  GiveTo(groupFile, 0, planter.gid, 0660);
  const std::string member = scene.module + "/README.TXT";
  AccountHelper helper;
  StartHelper(helper, planter, [&](int, int reports) {
    Report(reports, link(groupFile.c_str(), member.c_str()) == 0 ? "linked" : "no link");
  });
  ASSERT_EQ(NextReport(helper), "linked");
  Terminal terminal;
  StartInstaller(terminal, scene.host);
  std::vector<Step> steps = InstallationSteps(DosPathOf(scene.host));
  // The question before a replacement is answered Y, had it come.
  steps.insert(steps.end() - 2, Step{[](Terminal& t) {
                                       WaitUntil(t, [&] {
                                         const ScreenPosition cursor = CursorPosition(t);
                                         const bool paused =
                                             cursor.row > RowWith(t, kUnzipping) + 1 &&
                                             RowWith(t, kUnzipping) > 0 &&
                                             RowText(t, cursor.row - 1) == "Hit Any Key";
                                         return RowWith(t, "Replace it?") > 0 || paused;
                                       });
                                       if (RowWith(t, "Replace it?") > 0) Type(t, "Y");
                                       return true;
                                     },
                                     ""});
  ASSERT_TRUE(Converse(terminal, steps));
  EXPECT_EQ(terminal.exitStatus, 0);
  const struct stat status = LinkStatus(member);
  EXPECT_EQ(status.st_ino, LinkStatus(groupFile).st_ino)
      << "a new README.TXT of mode " << ModeText(status.st_mode);
  EXPECT_EQ(TimesWritten(terminal, "Cannot unpack README.TXT - Access denied"), 1);
  EXPECT_EQ(FileBytes(groupFile), "the account's own\r\n");
  EXPECT_EQ(ModeText(LinkStatus(groupFile).st_mode), "0660");
}

// A FAT floppy image (made by mtools) mounted through FUSE (fusefat) for every account: every
// entry shows root as its owner and the same bits, whoever wrote it.
struct FatDrive {
  TempTree tree;
  std::string point;
  std::string reason;  // why there is no drive; "" when mounted

  FatDrive() {
    point = tree.Path("A");
    tree.MakeDirectory("A");
    const std::string image = tree.Path("FLOPPY.IMG");
    if (geteuid() != 0) {
      reason = "needs root: the drive is mounted for every account";
      return;
    }
    const std::string make = "mformat -C -f 1440 -i " + image + " :: >/dev/null 2>&1";
    const std::string mount = "fusefat -o rw+,allow_other " + image + " " + point + " >/dev/null";
    if (std::system(make.c_str()) != 0 || std::system(mount.c_str()) != 0) {
      reason = "no FAT drive: mformat or fusefat failed";
      return;
    }
    chmod(tree.root.c_str(), 0755);
  }
  ~FatDrive() {
    if (reason.empty()) std::system(("umount " + point).c_str());
  }
};

// The module directory of an earlier installation is on a FAT drive mounted for every account
// (root's link DUSKFANG leads there), where an account has put its own DUSKZIP.EXE: it shows
// root as its owner. Root does not start it, nor any program there: one line says why, and the
// rest of the installation is done.
TEST(HostileAccount, OnADriveWithoutOwnersRootStartsNothing) {
  HostileAccount planter("a");
  if (!planter.reason.empty()) GTEST_SKIP() << planter.reason;
  FatDrive drive;
  if (!drive.reason.empty()) GTEST_SKIP() << drive.reason;
  Scene scene;
  OpenToEveryAccount(scene);
  const std::string module = drive.point + "/MODULE";
  ASSERT_EQ(mkdir(module.c_str(), 0755), 0);
  ASSERT_EQ(symlink(module.c_str(), scene.module.c_str()), 0);
  ASSERT_EQ(unlink((scene.host + "/DUSKZIP.EXE").c_str()), 0);
  const std::string record = scene.outside.Path("RAN");
  AccountHelper helper;
  StartHelper(helper, planter, [&](int, int reports) {
    const int fd = open((module + "/DUSKZIP.EXE").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0755);
    const std::string script = RecorderScript(record);
    const bool wrote =
        fd >= 0 && write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    Report(reports, wrote ? "planted" : "not planted: " + std::string(strerror(errno)));
  });
  ASSERT_EQ(NextReport(helper), "planted");
  EXPECT_EQ(LinkStatus(module + "/DUSKZIP.EXE").st_uid, 0u) << "the drive keeps owners";
  Terminal terminal;
  StartInstaller(terminal, scene.host);
  ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(scene.host))));
  EXPECT_EQ(terminal.exitStatus, 0);
  EXPECT_EQ(terminal.standardOutput, "");
  EXPECT_FALSE(PathExists(record)) << "the account's program ran as uid " << FileBytes(record);
  EXPECT_EQ(TimesWritten(terminal,
                         "DUSKZIP.EXE not run: the drive keeps no owners, anyone may "
                         "have written it"),
            1);
  EXPECT_EQ(FileBytes(scene.host + "/3RDPARTY.DAT"), FixtureBytes("after_install/3RDPARTY.DAT"));
  EXPECT_EQ(FileBytes(module + "/DUSKFANG.CFG"), FixtureBytes("after_install/DUSKFANG.CFG"));
  ExpectTerminalHandedBack(terminal);
}

// Root's reused DUSKFANG and its host directory are 0777, not sticky; an account has written an
// archive of its own into a root-owned copy of its group (0664, made under umask 002) lying in
// the host directory. Once root has checked the operator's DUSKZIP.EXE and tried to start it,
// the account renames that copy onto DUSKZIP.EXE (root's wait for the start slowed). What is
// unpacked is the file that was checked: the operator's member, never the account's.
TEST(HostileAccount, ArchiveSwappedAfterItsCheckIsNotWhatIsUnpacked) {
  HostileAccount planter("a");
  if (!planter.reason.empty()) GTEST_SKIP() << planter.reason;
  Scene scene;
  ShareHost(scene, 0, 0, 0777);
  ASSERT_EQ(mkdir(scene.module.c_str(), 0777), 0);
  ASSERT_EQ(chmod(scene.module.c_str(), 0777), 0);
  const std::string archive = scene.host + "/DUSKZIP.EXE";
  MakeArchiveOf(scene, {{"VENDOR.TXT", "the vendor's\r\n"}}, archive);
  const std::string copy = scene.host + "/OLDZIP.EXE";
  MakeArchiveOf(scene, {{"PLANTED.TXT", "the account's\r\n"}}, copy);
  GiveTo(copy, 0, planter.gid, 0664);
  AccountHelper helper;
  StartHelper(helper, planter, [&](int, int reports) {
    if (!AwaitEntryEvent(reports, scene.module, IN_OPEN, "DUSKZIP.EXE")) _exit(1);
    const bool swapped = rename(copy.c_str(), (scene.module + "/DUSKZIP.EXE").c_str()) == 0;
    Report(reports, swapped ? "swapped" : "not swapped: " + std::string(strerror(errno)));
  });
  ASSERT_EQ(NextReport(helper), "ready");
  Terminal terminal;
  StartInstaller(terminal, scene.host, SlowedAt("waitid", 300000));
  ASSERT_TRUE(Converse(terminal, InstallationSteps(DosPathOf(scene.host))));
  EXPECT_EQ(NextReport(helper), "swapped");
  EXPECT_EQ(terminal.exitStatus, 0);
  EXPECT_FALSE(PathExists(scene.module + "/PLANTED.TXT")) << "root unpacked the account's file";
  EXPECT_EQ(FileBytes(scene.module + "/VENDOR.TXT"), "the vendor's\r\n");
  ExpectTerminalHandedBack(terminal);
}

}  // namespace
