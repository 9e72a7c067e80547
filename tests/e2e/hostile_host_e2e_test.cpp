// Host trees another account could have laid out for an installer run by root: planted links, a
// FIFO, twin names, a module directory swapped during the dialogue, odd start conditions.
// Whatever is planted, nothing outside the tree changes and the host list stays whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "e2e/host_tree.h"
#include "e2e/screen_checks.h"
#include "e2e/terminal_harness.h"
#include "support/run_error_report.h"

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
    EXPECT_TRUE(IsRunErrorReport(terminal.standardOutput, 3)) << terminal.standardOutput;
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

}  // namespace
