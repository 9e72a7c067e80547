// The static Linux programs end to end: each (x86-64 as it is, arm64 and armhf under qemu-user)
// typed on through a pseudo-terminal and read by libvterm, beside the native build on the same
// installation; the files, the exit status and the screen must be the same. And the program of
// this machine's download, alone in a chroot with busybox, as a newcomer runs it on another one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/build_outcome.h"
#include "e2e/host_tree.h"
#include "e2e/screen_checks.h"
#include "e2e/terminal_harness.h"

namespace {

namespace fs = std::filesystem;

// A program to run: the native build's, or a static one with the emulator it runs under.
struct Build {
  std::string name;
  std::string program;
  std::string emulator;  // "" runs it directly
};

// The static builds this build made, from "name|program|emulator|..." entries, comma-separated.
std::vector<Build> StaticBuilds() {
  std::vector<Build> builds;
  std::stringstream entries(DUSKINST_LINUX_BUILDS);
  for (std::string entry; std::getline(entries, entry, ',');) {
    std::vector<std::string> fields;
    std::stringstream parts(entry);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
    if (fields.size() >= 3) builds.push_back(Build{fields[0], fields[1], fields[2]});
  }
  return builds;
}

// Where a run starts: a host directory, and the root it is seen from (a chroot, or "/").
struct Place {
  std::string host;    // the host directory as this process sees it
  std::string root;    // the run's root directory
  std::string inside;  // the host directory as the run sees it
};

// In a chroot the program is started by busybox's shell, as the operator would start it there.
void Start(const Build& build, Terminal& terminal, const Place& place) {
  const std::string command = "exec " + build.program;
  StartInstaller(terminal, place.host, [&] {
    if (place.root != "/") {
      if (chroot(place.root.c_str()) != 0 || chdir(place.inside.c_str()) != 0) _exit(126);
      execl("/bin/busybox", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    } else if (build.emulator.empty())
      execl(build.program.c_str(), build.program.c_str(), static_cast<char*>(nullptr));
    else
      execl(build.emulator.c_str(), build.emulator.c_str(), build.program.c_str(),
            static_cast<char*>(nullptr));
    _exit(127);
  });
}

// A screen as rows of characters, then rows of foreground colours ('.' for a blank, none after
// the last character), the cursor last; the typed host path is "HOST" in it, so runs from
// different places compare.
std::vector<std::string> ScreenOf(const Terminal& terminal, const std::string& typedPath) {
  std::vector<std::string> screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text = RowText(terminal, row);
    std::string colours;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const ScreenCell cell = CellAt(terminal, row, column);
      colours += cell.character == U' ' ? '.' : static_cast<char>('a' + (cell.foreground & 15));
    }
    // The path's colours stand for "HOST" as its first character's.
    const size_t at = text.find(typedPath);
    if (at != std::string::npos) {
      text.replace(at, typedPath.size(), "HOST");
      colours.replace(at, typedPath.size(), 4, colours[at]);
    }
    colours.erase(colours.find_last_not_of('.') + 1);
    screen.push_back(text + " | " + colours);
  }
  const ScreenPosition cursor = CursorPosition(terminal);
  screen.push_back("cursor " + std::to_string(cursor.row) + "," + std::to_string(cursor.column));
  return screen;
}

// A host directory LORD in `tree` with the host list and a real self-unpacking archive.
std::string MakeLord(const TempTree& tree) {
  const std::string host = MakeHostDirectory(tree, true);
  DeliverRealArchive(tree);
  return host;
}

// A newcomer's installation typed in `place`, the uninstall from the module directory it leaves
// current, then Q.
Outcome InstallAndUninstall(const Build& build, const Place& place) {
  SCOPED_TRACE(build.name);
  std::string typed = "C:" + place.inside;
  for (char& c : typed)
    if (c == '/') c = '\\';
  Outcome outcome{};
  Terminal terminal;
  Start(build, terminal, place);
  InstallUpToTheConfiguration(terminal, typed);
  outcome.screens.push_back(ScreenOf(terminal, typed));
  Type(terminal, " ");
  EXPECT_TRUE(PausedAfter(terminal, kUnzipping));
  outcome.screens.push_back(ScreenOf(terminal, typed));
  Type(terminal, " ");
  EXPECT_TRUE(MenuDrawn(terminal, 2));
  Type(terminal, "3");
  EXPECT_TRUE(PausedAfter(terminal, kRemovalNotice));
  outcome.screens.push_back(ScreenOf(terminal, typed));
  Type(terminal, " ");
  EXPECT_TRUE(MenuDrawn(terminal, 3));
  Type(terminal, "q");
  EXPECT_TRUE(WaitForEnd(terminal));
  EXPECT_TRUE(terminal.cursorVisible) << "cursor left hidden";
  outcome.screens.push_back(ScreenOf(terminal, typed));
  outcome.exitStatus = terminal.exitStatus;
  outcome.standardOutput = terminal.standardOutput;
  outcome.files = TreeBelow(place.host);
  outcome.documentWrittenAt = WrittenAt(place.host + "/DUSKFANG/DUSKFANG.DOC");
  return outcome;
}

Outcome NativeOutcome() {
  TempTree tree;
  const std::string host = MakeLord(tree);
  return InstallAndUninstall(Build{"native", DUSKINST_PROGRAM, ""}, Place{host, "/", host});
}

TEST(LinuxBuilds, EachStaticProgramInstallsAndUninstallsAsTheNativeBuildDoes) {
  const Outcome native = NativeOutcome();
  EXPECT_EQ(native.exitStatus, 0);
  EXPECT_EQ(native.files.at("DUSKFANG/DATA/MONSTERS.DAT"), std::string(3000, 'm'));
  ASSERT_FALSE(StaticBuilds().empty());
  for (const Build& build : StaticBuilds()) {
    TempTree tree;
    const std::string host = MakeLord(tree);
    const Outcome got = InstallAndUninstall(build, Place{host, "/", host});
    SCOPED_TRACE(build.name);
    ExpectSameOutcome(got, native);
    // The time every member was given before zipping, as the archive gives it.
    EXPECT_EQ(got.documentWrittenAt, 1000000000);
  }
}

// The download's program copied into a root that holds nothing else but busybox, the two device
// nodes every root has and the LORD tree, started from busybox's shell.
TEST(LinuxBuilds, TheDownloadsProgramInstallsInARootThatHoldsNothingElse) {
  if (geteuid() != 0) GTEST_SKIP() << "a chroot needs root";
  if (!fs::exists(DUSKINST_LINUX_TARBALL)) GTEST_SKIP() << "no " << DUSKINST_LINUX_TARBALL;
  ASSERT_TRUE(fs::exists(BUSYBOX)) << "busybox-static is not installed";
  TempTree unpacked;
  const std::string untar =
      "tar -xzf '" + std::string(DUSKINST_LINUX_TARBALL) + "' -C '" + unpacked.root + "'";
  ASSERT_EQ(std::system(untar.c_str()), 0);
  const std::string folder = unpacked.Path(DUSKINST_LINUX_FOLDER);
  EXPECT_EQ(NamesIn(folder), (std::set<std::string>{"README.TXT", "duskinst", "duskinst.1"}));
  TempTree root;
  const std::string host = MakeLord(root);
  fs::copy_file(folder + "/duskinst", root.Path("duskinst"));
  root.MakeDirectory("bin");
  fs::copy_file(BUSYBOX, root.Path("bin/busybox"));
  root.MakeDirectory("dev");
  if (mknod(root.Path("dev/tty").c_str(), S_IFCHR | 0666, makedev(5, 0)) != 0 && errno == EPERM)
    GTEST_SKIP() << "this machine lets no device node be made (a container without CAP_MKNOD)";
  ASSERT_TRUE(fs::exists(root.Path("dev/tty")));
  ASSERT_EQ(mknod(root.Path("dev/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  EXPECT_EQ(NamesIn(root.root), (std::set<std::string>{"LORD", "bin", "dev", "duskinst"}));
  const Outcome native = NativeOutcome();
  const Outcome got =
      InstallAndUninstall(Build{"chroot", "/duskinst", ""}, Place{host, root.root, "/LORD"});
  ExpectSameOutcome(got, native);
}

}  // namespace
