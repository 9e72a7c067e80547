// The Windows build end to end: duskinst.exe on wine's console, typed on through a pseudo-terminal
// and read by libvterm, beside the native build on the same scenario. Files are checked on the
// host side (wine's Z: is "/"); the files, the exit status and the screen must be the same.
//
// What wine cannot show, and so no test here claims: the Ctrl-Break key and the console's close
// event (wine's console on a terminal has neither), real DOS programs (wine64 starts none, as
// 64-bit Windows), read-only files as an administrator of Windows, and terminals smaller than
// 80x25 (wine's console keeps its buffer whatever the terminal's size).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/build_outcome.h"
#include "e2e/host_tree.h"
#include "e2e/screen_checks.h"
#include "e2e/terminal_harness.h"
#include "support/archive_maker.h"
#include "support/generated_scenarios.h"
#include "support/run_error_output.h"
#include "support/stored_zip.h"

namespace {

namespace fs = std::filesystem;

enum class Build { kNative, kWindows };

const char* const kBuildNames[] = {"native", "windows"};

// How the Windows program is started: as typed in a console window of cmd, sharing that console
// (through a stand-in for cmd), or on a console of its own, as Explorer gives it.
enum class Console { kShared, kOwn };

// The installer of `build` on `terminal` in `directory`; the Windows one through wine64, with the
// prefix whose server the test fixture keeps running. Wine puts its console on the terminal only
// when standard output or standard error is one, so standard error is the terminal there.
// A `colour` (an attribute in hexadecimal) is given to the shared console's cells first.
void Start(Build build, Terminal& terminal, const std::string& directory,
           Console console = Console::kShared, const std::string& colour = "") {
  if (build == Build::kNative) return StartInstaller(terminal, directory);
  StartInstaller(terminal, directory, [console, colour] {
    dup2(STDIN_FILENO, STDERR_FILENO);
    setenv("WINEPREFIX", DUSKINST_WINE_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree=;mshtml=;explorer.exe=d", 1);
    setenv("TERM", "xterm", 1);
    if (console == Console::kOwn)
      execl(WINE64, WINE64, DUSKINST_WINDOWS_EXE, static_cast<char*>(nullptr));
    std::string program = std::string("Z:") + DUSKINST_WINDOWS_EXE;
    std::replace(program.begin(), program.end(), '/', '\\');
    if (!colour.empty())
      execl(WINE64, WINE64, SHARED_CONSOLE, program.c_str(), colour.c_str(),
            static_cast<char*>(nullptr));
    execl(WINE64, WINE64, SHARED_CONSOLE, program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  });
}

// How the operator types a host path: the native build's C: and wine's Z: are both "/".
std::string DosPathOn(Build build, const std::string& hostPath) {
  std::string dos = (build == Build::kNative ? "C:" : "Z:") + hostPath;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

// A screen as rows of characters, then rows of foreground colours ('.' for a blank), the cursor
// last; the typed host path is "HOST" in it, so both builds' screens compare.
std::vector<std::string> ScreenOf(const Terminal& terminal, const std::string& typedPath) {
  std::vector<std::string> screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text = RowText(terminal, row);
    const size_t at = typedPath.empty() ? std::string::npos : text.find(typedPath);
    if (at != std::string::npos) text.replace(at, typedPath.size(), "HOST");
    std::string colours;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const ScreenCell cell = CellAt(terminal, row, column);
      colours += cell.character == U' ' ? '.' : static_cast<char>('a' + (cell.foreground & 15));
    }
    screen.push_back(text + " | " + colours);
  }
  const ScreenPosition cursor = CursorPosition(terminal);
  screen.push_back("cursor " + std::to_string(cursor.row) + "," + std::to_string(cursor.column));
  return screen;
}

// The Windows build's last screen as the native build leaves its terminal at the end: the cursor
// at the start of a line of its own below what was drawn (where a Windows shell starts its prompt
// itself), the screen scrolled up a row when that line would be below the last.
std::vector<std::string> AsHandedBack(std::vector<std::string> screen) {
  int row = 0, column = 0, lastDrawn = 0;
  std::sscanf(screen.back().c_str(), "cursor %d,%d", &row, &column);
  for (int at = 1; at <= kScreenRows; ++at)
    if (screen[at - 1].find(" | ") != 0) lastDrawn = at;
  if (column == 1 && row > lastDrawn) return screen;
  row = std::max(row, lastDrawn) + 1;
  if (row > kScreenRows) {
    screen.erase(screen.begin());
    screen.insert(screen.begin() + kScreenRows - 1, " | " + std::string(kScreenColumns, '.'));
    row = kScreenRows;
  }
  screen.back() = "cursor " + std::to_string(row) + ",1";
  return screen;
}

// The pause's screen kept, then past it and out with Q once the menu is drawn the `menuDraws`th
// time.
void KeepTheScreenAndQuit(Terminal& terminal, const std::string& typed, Outcome& outcome,
                          int menuDraws) {
  outcome.screens.push_back(ScreenOf(terminal, typed));
  Type(terminal, " ");
  EXPECT_TRUE(MenuDrawn(terminal, menuDraws));
  Type(terminal, "q");
}

// `build` started in `host` of `tree`, `steps` typed (the host directory as this build types
// it), and what the run left once it ended: the last screen, the status, standard output and
// every file of the tree.
using Steps = std::function<void(Terminal&, const std::string& typedHost, Outcome&)>;
Outcome RunInHost(Build build, const TempTree& tree, const std::string& host, const Steps& steps) {
  SCOPED_TRACE(kBuildNames[static_cast<int>(build)]);
  const std::string typed = DosPathOn(build, host);
  Outcome outcome{};
  Terminal terminal;
  Start(build, terminal, host);
  steps(terminal, typed, outcome);
  EXPECT_TRUE(WaitForEnd(terminal));
  EXPECT_TRUE(terminal.cursorVisible) << "cursor left hidden";
  const std::vector<std::string> last = ScreenOf(terminal, typed);
  outcome.screens.push_back(build == Build::kWindows ? AsHandedBack(last) : last);
  outcome.exitStatus = terminal.exitStatus;
  outcome.standardOutput = terminal.standardOutput;
  outcome.files = TreeBelow(tree.root);
  outcome.documentWrittenAt = WrittenAt(tree.Path("LORD/DUSKFANG/DUSKFANG.DOC"));
  outcome.terminalBytes = terminal.screenBytes;
  return outcome;
}

// A newcomer's installation from the host directory, then the uninstall from the module
// directory it leaves current, then Q.
Outcome InstallAndUninstall(Build build) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, true);
  DeliverRealArchive(tree);
  return RunInHost(build, tree, host,
                   [](Terminal& terminal, const std::string& typed, Outcome& outcome) {
                     InstallUpToTheConfiguration(terminal, typed);
                     outcome.screens.push_back(ScreenOf(terminal, typed));
                     Type(terminal, " ");
                     EXPECT_TRUE(WaitUntil(terminal, [&] {
                       return RowWith(terminal, "Hit Any Key") > RowWith(terminal, kUnzipping);
                     }));
                     outcome.screens.push_back(ScreenOf(terminal, typed));
                     Type(terminal, " ");
                     EXPECT_TRUE(MenuDrawn(terminal, 2));
                     Type(terminal, "3");
                     EXPECT_TRUE(PausedAfter(terminal, kRemovalNotice));
                     KeepTheScreenAndQuit(terminal, typed, outcome, 3);
                   });
}

// No host list: the run-error stop once the configuration file is written.
Outcome InstallWithoutAHostList(Build build) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, false);
  return RunInHost(build, tree, host, [](Terminal& terminal, const std::string& typed, Outcome&) {
    InstallUpToTheConfiguration(terminal, typed);
    Type(terminal, " ");
  });
}

// Ctrl-C typed at the host directory question, halfway through an answer.
Outcome CtrlCAtTheHostQuestion(Build build) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, true);
  return RunInHost(build, tree, host, [](Terminal& terminal, const std::string&, Outcome&) {
    EXPECT_TRUE(MenuDrawn(terminal, 1));
    Type(terminal, "1");
    EXPECT_TRUE(Prompted(terminal, kHostQuestion));
    // Wine's console turns Ctrl-C into the control event alone and drops the keys still
    // unread, so the answer is typed and shown first.
    Type(terminal, "C:\\BB");
    EXPECT_TRUE(WaitUntil(terminal, [&] { return RowText(terminal, 9).ends_with("C:\\BB"); }));
    Type(terminal, "\x03");
  });
}

// One of the cross-build comparison's generated scenarios. Keys are typed all at once, as there,
// but a Ctrl-C only at the uninstall's pause: wine's console drops the keys still unread when
// Ctrl-C comes. The archive is a DOS program holding no ZIP data, which both builds pass over.
Outcome RunScenario(Build build, const Scenario& scenario) {
  TempTree tree;
  tree.MakeDirectory("LORD");
  tree.WriteFile("LORD/DUSKINST.EXE", FixtureBytes("host/DUSKINST.EXE"));
  tree.WriteFile("LORD/DUSKZIP.EXE", DosProgramBytes());
  tree.WriteFile("LORD/3RDPARTY.DAT", scenario.hostList);
  return RunInHost(
      build, tree, tree.Path("LORD"), [&](Terminal& terminal, const std::string&, Outcome&) {
        EXPECT_TRUE(
            WaitUntil(terminal, [&] { return RowWith(terminal, "1. New Installation") > 0; }));
        const size_t ctrlC = scenario.keys.find('\x03');
        Type(terminal, scenario.keys.substr(0, ctrlC));
        if (ctrlC == std::string::npos) return;
        EXPECT_TRUE(PausedAfter(terminal, kRemovalNotice));
        Type(terminal, "\x03");
      });
}

TEST(WindowsBuild, InstallsAndUninstallsAsTheNativeBuildDoes) {
  const Outcome native = InstallAndUninstall(Build::kNative);
  const Outcome windows = InstallAndUninstall(Build::kWindows);
  ExpectSameOutcome(windows, native);
  EXPECT_EQ(windows.exitStatus, 0);
  // The archive was unpacked into the module directory.
  EXPECT_EQ(windows.files.at("LORD/DUSKFANG/DUSKFANG.DOC"), "how to play\r\n");
  EXPECT_EQ(windows.files.at("LORD/DUSKFANG/DATA/MONSTERS.DAT"), std::string(3000, 'm'));
  // The time every member was given before zipping, as the archive gives it.
  EXPECT_EQ(windows.documentWrittenAt, 1000000000);
  EXPECT_EQ(native.documentWrittenAt, 1000000000);
  EXPECT_EQ(windows.files.at("LORD/3RDPARTY.DAT"), FixtureBytes("after_uninstall/3RDPARTY.DAT"));
}

// An installation whose archive holds names no host may take as they stand (a device, a name
// Windows would shorten, control bytes that would clear the screen or ring) and a member's case
// twin, answered Y: the unpacking's screen up to its pause, then Q.
Outcome InstallAnArchiveOfUnwelcomeNames(Build build) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, true);
  WriteFileBytes(tree.Path("LORD/DUSKZIP.EXE"),
                 StoredSelfUnpackingArchive({{"readme.txt", "first"},
                                             {"CON", "THIS TEXT CAME FROM THE ARCHIVE MEMBER CON"},
                                             {"\x1B[2J\x1B[HWIPED.TXT", "wiped"},
                                             {"\aBEL\bBS.TXT", "rings"},
                                             {"README.", "without its dot"},
                                             {"README.TXT", "second"}}));
  return RunInHost(
      build, tree, host, [](Terminal& terminal, const std::string& typed, Outcome& outcome) {
        InstallUpToTheConfiguration(terminal, typed);
        Type(terminal, " ");
        EXPECT_TRUE(
            WaitUntil(terminal, [&] { return RowWith(terminal, "exists. Replace it?") > 0; }));
        Type(terminal, "y");
        EXPECT_TRUE(PausedAfter(terminal, "  Unpacking README.TXT"));
        KeepTheScreenAndQuit(terminal, typed, outcome, 2);
      });
}

TEST(WindowsBuild, RefusesUnwelcomeMemberNamesAndAsksForACaseTwinAsTheNativeBuildDoes) {
  const Outcome native = InstallAnArchiveOfUnwelcomeNames(Build::kNative);
  const Outcome windows = InstallAnArchiveOfUnwelcomeNames(Build::kWindows);
  ExpectSameOutcome(windows, native);
  EXPECT_EQ(windows.files.at("LORD/DUSKFANG/README.TXT"), "second");
  bool refused = false;
  for (const std::string& row : windows.screens[0])
    refused = refused || row.starts_with("Cannot unpack CON - Name holds a device");
  EXPECT_TRUE(refused);
}

TEST(WindowsBuild, StopsWithTheRunErrorAsTheNativeBuildDoes) {
  const Outcome native = InstallWithoutAHostList(Build::kNative);
  const Outcome windows = InstallWithoutAHostList(Build::kWindows);
  ExpectSameOutcome(windows, native);
  EXPECT_EQ(windows.exitStatus, 2);
  EXPECT_TRUE(IsRunErrorReport(windows.standardOutput, 2, "0004:0001")) << windows.standardOutput;
}

// Ctrl-C through the console's control handler (wine gives no key record for it); Ctrl-Break
// cannot be typed on wine's console.
TEST(WindowsBuild, CtrlCEndsAsTheNativeBuildDoes) {
  const Outcome native = CtrlCAtTheHostQuestion(Build::kNative);
  const Outcome windows = CtrlCAtTheHostQuestion(Build::kWindows);
  ExpectSameOutcome(windows, native);
  EXPECT_EQ(windows.exitStatus, 255);
  EXPECT_NE(windows.screens.back()[8].find(kHostQuestion + "C:\\BB^C |"), std::string::npos);
}

// A Windows program in the archive's place is started exactly as named in the module directory,
// with the console lent to it: its lines show between "UnZipping Files..." and the pause.
TEST(WindowsBuild, StartsAWindowsProgramWithTheConsoleLentToIt) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, true);
  fs::copy_file(STARTED_PROGRAM, host + "/DUSKZIP.EXE", fs::copy_options::overwrite_existing);
  const Outcome windows =
      RunInHost(Build::kWindows, tree, host,
                [](Terminal& terminal, const std::string& typed, Outcome& outcome) {
                  InstallUpToTheConfiguration(terminal, typed);
                  Type(terminal, " ");
                  EXPECT_TRUE(PausedAfter(terminal, "and wrote two lines"));
                  KeepTheScreenAndQuit(terminal, typed, outcome, 2);
                });
  const std::vector<std::string>& screen = windows.screens.front();
  const auto unzipping = std::find_if(screen.begin(), screen.end(), [](const std::string& row) {
    return row.starts_with(kUnzipping + " |");
  });
  ASSERT_NE(unzipping, screen.end());
  EXPECT_TRUE(unzipping[1].starts_with("A Windows program ran |")) << unzipping[1];
  EXPECT_TRUE(unzipping[2].starts_with("and wrote two lines |")) << unzipping[2];
  EXPECT_TRUE(unzipping[4].starts_with("Hit Any Key |")) << unzipping[4];
  EXPECT_EQ(windows.exitStatus, 0);
  // The directory as the layer spells it: upper case, as DOS makes every name.
  std::string module = DosPathOn(Build::kWindows, host) + "\\DUSKFANG";
  for (char& c : module) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(windows.files.at("LORD/DUSKFANG/STARTED.TXT"), "1 " + module);
}

// The last row that holds `text`, 0 for none.
int LastRowWith(const Terminal& terminal, const std::string& text) {
  for (int row = terminal.rows; row >= 1; --row)
    if (RowText(terminal, row).find(text) != std::string::npos) return row;
  return 0;
}

// A new installation whose archive holds `members` of the directory "module" that `deliver`
// fills, each question before a replacement answered Y; then Q.
Outcome InstallArchiveOf(Build build, const std::function<void(const TempTree&)>& deliver,
                         const std::string& members) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, true);
  tree.MakeDirectory("module");
  deliver(tree);
  MakeSelfUnpackingArchive(tree.Path("module"), tree.Path("LORD/DUSKZIP.EXE"), true, "", members);
  fs::remove_all(tree.Path("module"));
  return RunInHost(build, tree, host,
                   [](Terminal& terminal, const std::string& typed, Outcome& outcome) {
                     InstallUpToTheConfiguration(terminal, typed);
                     Type(terminal, " ");
                     int answered = 0;
                     EXPECT_TRUE(WaitUntil(terminal, [&] {
                       if (RowWith(terminal, "Replace it?") > answered) {
                         answered = RowWith(terminal, "Replace it?");
                         Type(terminal, "y");
                       }
                       // The pause is shown whole once the cursor starts the line below it.
                       const int unzipping = RowWith(terminal, kUnzipping);
                       const int pause = LastRowWith(terminal, "Hit Any Key");
                       const ScreenPosition cursor = CursorPosition(terminal);
                       return unzipping > 0 && pause > unzipping && cursor.row == pause + 1 &&
                              cursor.column == 1;
                     }));
                     KeepTheScreenAndQuit(terminal, typed, outcome, 2);
                   });
}

// Members named after DOS devices are no files: none of their bytes reaches the console (or
// any device), each is refused in one line with a reason, and the members beside them are
// unpacked.
TEST(WindowsBuild, WritesNoArchiveMemberToADevice) {
  const char* const devices[] = {"CON", "con.txt", "NUL.TXT", "CONOUT$"};
  const Outcome windows = InstallArchiveOf(
      Build::kWindows,
      [&](const TempTree& tree) {
        for (const char* device : devices)
          tree.WriteFile(std::string("module/") + device,
                         std::string("THIS TEXT CAME FROM THE ARCHIVE MEMBER ") + device + "\r\n");
        tree.WriteFile("module/KEEP.TXT", "kept\r\n");
      },
      "CON con.txt NUL.TXT 'CONOUT$' KEEP.TXT");
  EXPECT_EQ(windows.terminalBytes.find("THIS TEXT CAME"), std::string::npos);
  const std::vector<std::string>& screen = windows.screens.front();
  for (const char* device : {"CON", "con.txt", "NUL.TXT", "CONOUT$"}) {
    const std::string refused = std::string("Cannot unpack ") + device + " - ";
    EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [&](const std::string& row) {
      return row.starts_with(refused) && row.find(" - Error ") == std::string::npos;
    })) << refused;
  }
  EXPECT_EQ(windows.files.at("LORD/DUSKFANG/KEEP.TXT"), "kept\r\n");
  for (const char* device : {"CON", "CON.TXT", "NUL.TXT"})
    EXPECT_EQ(windows.files.count(std::string("LORD/DUSKFANG/") + device), 0u) << device;
  EXPECT_EQ(windows.exitStatus, 0);
}

// A member whose name Windows would change (a trailing dot or blank, dropped by the system) is
// not written under another name than the screen shows: refused in one line, no file made.
TEST(WindowsBuild, WritesNoMemberUnderANameWindowsWouldAlter) {
  const Outcome windows = InstallArchiveOf(
      Build::kWindows,
      [](const TempTree& tree) {
        tree.WriteFile("module/README.", "dotted\r\n");
        tree.WriteFile("module/NOTES ", "blank\r\n");
        tree.WriteFile("module/KEEP.TXT", "kept\r\n");
      },
      "README. 'NOTES ' KEEP.TXT");
  const std::vector<std::string>& screen = windows.screens.front();
  for (const char* name : {"README.", "NOTES "}) {
    const std::string refused = std::string("Cannot unpack ") + name + " - ";
    EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [&](const std::string& row) {
      return row.starts_with(refused);
    })) << refused;
  }
  for (const char* name : {"README", "README.", "NOTES", "NOTES "})
    EXPECT_EQ(windows.files.count(std::string("LORD/DUSKFANG/") + name), 0u) << name;
  EXPECT_EQ(windows.files.at("LORD/DUSKFANG/KEEP.TXT"), "kept\r\n");
}

// A control byte in a member's name reaches the console as its glyph, never as itself: an escape
// sequence in a name (here one that would set the window's title) is not the terminal's.
TEST(WindowsBuild, ShowsControlBytesOfMemberNamesAsGlyphs) {
  const std::string name = "A\x1b]0;PWNED\x07.TXT";
  const Outcome windows = InstallArchiveOf(
      Build::kWindows,
      [&](const TempTree& tree) {
        tree.WriteFile("module/" + name, "x");
        tree.WriteFile("module/KEEP.TXT", "kept\r\n");
      },
      "'" + name + "' KEEP.TXT");
  EXPECT_EQ(windows.terminalBytes.find("\x1b]0;PWNED"), std::string::npos);
  const std::vector<std::string>& screen = windows.screens.front();
  EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const std::string& row) {
    return row.find("A\u2190]0;PWNED\u2022.TXT") != std::string::npos;
  }));
  EXPECT_EQ(windows.files.at("LORD/DUSKFANG/KEEP.TXT"), "kept\r\n");
}

// Two members whose names differ only in case are one file, as on the native build: the second
// asks before it replaces the first.
TEST(WindowsBuild, UnpacksCaseTwinsAsTheNativeBuildDoes) {
  const auto deliver = [](const TempTree& tree) {
    tree.WriteFile("module/readme.txt", "the first\r\n");
    tree.WriteFile("module/README.TXT", "the second\r\n");
  };
  const Outcome native = InstallArchiveOf(Build::kNative, deliver, "readme.txt README.TXT");
  const Outcome windows = InstallArchiveOf(Build::kWindows, deliver, "readme.txt README.TXT");
  ExpectSameOutcome(windows, native);
  const std::vector<std::string>& screen = windows.screens.front();
  EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const std::string& row) {
    return row.find("exists. Replace it? (Y)es, (N)o, (A)ll: Y") != std::string::npos;
  }));
  EXPECT_EQ(windows.files.at("LORD/DUSKFANG/README.TXT"), "the second\r\n");
}

// A host directory answer with a blank after the name names no directory (the system would
// drop the blank and reach the one without it): "INVALID DIRECTORY", as on the native build.
Outcome AnswerWithATrailingBlank(Build build) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, true);
  return RunInHost(build, tree, host, [](Terminal& terminal, const std::string& typed, Outcome&) {
    EXPECT_TRUE(MenuDrawn(terminal, 1));
    Type(terminal, "1");
    EXPECT_TRUE(Prompted(terminal, kHostQuestion));
    Type(terminal, typed + " \r");
    EXPECT_TRUE(WaitUntil(terminal, [&] { return RowWith(terminal, "Run Config Again...") > 0; }));
  });
}

TEST(WindowsBuild, TakesNoDirectoryAnswerTheSystemWouldAlter) {
  const Outcome native = AnswerWithATrailingBlank(Build::kNative);
  const Outcome windows = AnswerWithATrailingBlank(Build::kWindows);
  ExpectSameOutcome(windows, native);
  const std::vector<std::string>& screen = windows.screens.back();
  EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const std::string& row) {
    return row.starts_with("INVALID DIRECTORY |");
  }));
  EXPECT_EQ(windows.files.count("LORD/DUSKFANG"), 0u);
}

// The colour under the cursor at the start, blinking yellow on blue, gives the whole run its blue
// background (PC 1, ANSI 4); the menu's green title stands on it.
TEST(WindowsBuild, TheColourUnderTheCursorGivesTheRunItsBackground) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, true);
  Terminal terminal;
  Start(Build::kWindows, terminal, host, Console::kShared, "9E");
  ASSERT_TRUE(MenuDrawn(terminal, 1));
  for (const auto& [row, column] : {std::pair{1, 1}, {1, 30}, {6, 29}, {25, 80}})
    EXPECT_EQ(CellAt(terminal, row, column).background, 4) << row << "," << column;
  EXPECT_EQ(CellAt(terminal, 1, 30).foreground, 2);  // green title, ANSI 2
  Type(terminal, "q");
  EXPECT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 0);
}

// Typed characters arrive as their code page 437 bytes, and one the code page lacks (the euro
// sign) is no key: the answers are stored so. No host list, so the run then stops with 2.
TEST(WindowsBuild, TypedCharactersArriveAsTheirCodePage437Bytes) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, false);
  Terminal terminal;
  Start(Build::kWindows, terminal, host);
  InstallUpToTheConfiguration(terminal, DosPathOn(Build::kWindows, host),
                              {"Jos\u00e9 \u20acN\u00fa\u00f1ez", "Caf\u00e9", ""});
  ASSERT_FALSE(testing::Test::HasFailure());
  EXPECT_EQ(FileBytes(host + "/DUSKFANG/DUSKFANG.CFG"),
            "SYSOPNAME Jos\x82 N\xa3\xa4"
            "ez\r\nBBSNAME Caf\x82\r\n");
  Type(terminal, " ");
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 2);
}

// Started with no console at all (no terminal, a session of its own): one line on standard
// error, exit status 1, as the native build.
TEST(WindowsBuild, WithoutAConsoleOneLineOnStandardErrorAndStatus1) {
  TempTree tree;
  const std::string command = "cd '" + tree.root +
                              "' && WINEPREFIX='" DUSKINST_WINE_PREFIX
                              "' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=;mshtml=;explorer.exe=d' "
                              "setsid " WINE64 " " DUSKINST_WINDOWS_EXE " </dev/null >" +
                              tree.Path("out") + " 2>" + tree.Path("err");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(tree.ReadFile("out"), "");
  EXPECT_EQ(tree.ReadFile("err"), "duskinst: no console to run on\r\n");
}

// duskinst.exe with `arguments` and no console (no terminal, a session of its own), started in
// `directory`; standard output and standard error caught in files of `tree`.
DetachedRun RunWindowsDetached(const TempTree& tree, const std::string& directory,
                               const std::vector<std::string>& arguments) {
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (chdir(directory.c_str()) != 0) _exit(126);
    freopen("/dev/null", "r", stdin);
    freopen(tree.Path("out").c_str(), "w", stdout);
    freopen(tree.Path("err").c_str(), "w", stderr);
    setenv("WINEPREFIX", DUSKINST_WINE_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree=;mshtml=;explorer.exe=d", 1);
    std::vector<char*> argv{const_cast<char*>(WINE64), const_cast<char*>(DUSKINST_WINDOWS_EXE)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(WINE64, argv.data());
    _exit(127);
  }
  int waitStatus = 0;
  waitpid(pid, &waitStatus, 0);
  const int status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  return DetachedRun{status, tree.ReadFile("out"), tree.ReadFile("err")};
}

// A Windows program's text: every line ended by CR LF.
std::string WithCrLf(const std::string& text) {
  std::string windows;
  for (char c : text) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return windows;
}

// The options are read by the same start-up as on POSIX: the same texts (as CR LF lines) and
// statuses without a console, and "/?" is the help on both.
TEST(WindowsBuild, ReadsItsCommandLineAsTheNativeBuildDoes) {
  const std::vector<std::vector<std::string>> commandLines = {
      {"--help"}, {"--version"}, {"/?"}, {"-h"}, {"C:\\BBS\\LORD"}, {"--version", "--help"}, {""}};
  for (const std::vector<std::string>& arguments : commandLines) {
    SCOPED_TRACE(arguments[0]);
    TempTree tree;
    const DetachedRun native = RunWithoutTerminal(tree.root, arguments);
    const DetachedRun windows = RunWindowsDetached(tree, tree.root, arguments);
    EXPECT_EQ(windows.exitStatus, native.exitStatus);
    EXPECT_EQ(windows.standardOutput, WithCrLf(native.standardOutput));
    EXPECT_EQ(windows.standardError, WithCrLf(native.standardError));
    EXPECT_NE(native.exitStatus, 1) << "the options need no terminal";
  }
  TempTree tree;
  EXPECT_EQ(RunWithoutTerminal(tree.root, {"/?"}).standardOutput,
            RunWithoutTerminal(tree.root, {"--help"}).standardOutput);
}

// A working directory whose name code page 437 cannot hold (CJK, the euro sign) is said as such,
// in one line with status 1, before anything else; one on no drive letter is said as that.
TEST(WindowsBuild, SaysWhatIsWrongWithTheWorkingDirectory) {
  TempTree tree;
  for (const char* name : {"LORD\u20AC", "\u53E4\u9F8D"}) {
    SCOPED_TRACE(name);
    tree.MakeDirectory(name);
    const DetachedRun run = RunWindowsDetached(tree, tree.Path(name), {});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError,
              "duskinst: the working directory's name has characters a DOS name cannot hold "
              "(outside code page 437)\r\n");
  }
}

// On a console of its own (its own window, which closes when it ends), every end waits for a key
// below what the screen shows, and the status is the end's; on a console shared with cmd it ends
// at once (every other test here).
TEST(WindowsBuild, OnAConsoleOfItsOwnWaitsForAKeyAfterEveryEnd) {
  const struct {
    const char* what;
    bool withHostList;
    std::string keys;  // typed once the menu is drawn
    const char* lastLine;
    int status;
  } ends[] = {
      {"Q at the menu", true, "q", "3. Uninstall", 0},
      {"a dead end", true, "1\\NO\\SUCH\r", "Run Config Again...", 0},
      {"a run error (its report on standard output)", false, "1\r\r\r\r ", "Hit Any Key", 2},
      {"Ctrl-C", true, "\x03", "^C", 255},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.what);
    TempTree tree;
    const std::string host = MakeHostDirectory(tree, end.withHostList);
    Terminal terminal;
    Start(Build::kWindows, terminal, host, Console::kOwn);
    EXPECT_TRUE(MenuDrawn(terminal, 1));
    Type(terminal, end.keys);
    const std::string prompt = "Press any key to close this window.";
    ASSERT_TRUE(WaitUntil(terminal, [&] { return RowWith(terminal, prompt) > 0; }));
    EXPECT_GT(RowWith(terminal, prompt), RowWith(terminal, end.lastLine));
    EXPECT_GT(RowWith(terminal, end.lastLine), 0);
    const auto awhile = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    EXPECT_TRUE(WaitUntil(terminal, [&] { return std::chrono::steady_clock::now() > awhile; }))
        << "ended without a key";
    Type(terminal, "x");
    ASSERT_TRUE(WaitForEnd(terminal));
    EXPECT_EQ(terminal.exitStatus, end.status);
    // Only a run error writes its report.
    EXPECT_EQ(terminal.standardOutput.empty(), end.status == 0 || end.status == 255)
        << terminal.standardOutput;
  }
  // A start refused before the dialogue, its line on standard error (here the console).
  TempTree tree;
  tree.MakeDirectory("LORD\u20AC");
  Terminal terminal;
  Start(Build::kWindows, terminal, tree.Path("LORD\u20AC"), Console::kOwn);
  ASSERT_TRUE(WaitUntil(terminal, [&] {
    const int refused = RowWith(terminal, "duskinst: the working directory's name has characters");
    return refused > 0 && RowWith(terminal, "Press any key to close this window.") > refused;
  }));
  Type(terminal, "x");
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 1);
}

class WindowsSeeds : public ::testing::TestWithParam<int> {};

TEST_P(WindowsSeeds, GiveTheNativeBuildsFilesStatusAndScreen) {
  const Scenario scenario = MakeScenario(GetParam());
  const Outcome native = RunScenario(Build::kNative, scenario);
  const Outcome windows = RunScenario(Build::kWindows, scenario);
  ExpectSameOutcome(windows, native);
  EXPECT_EQ(windows.exitStatus, scenario.breakAtTheEnd ? 255 : 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WindowsSeeds, ::testing::ValuesIn(Seeds()));

// The running duskinst.exe killed from outside (SIGKILL to its wine process, which ends it as
// TerminateProcess does) while it rewrites a large host list, at chosen stages of the new list's
// writing: 3RDPARTY.DAT must be the old list or the new one (or, deleted, a complete
// 3RDPARTY.TMP), nothing of it lost. A stage the program passes faster than it is watched for
// is killed at the first look after it.
struct KilledInstallation {
  std::string list;     // 3RDPARTY.DAT after the run, "" when there is none
  std::string written;  // 3RDPARTY.TMP after the run, "" when there is none
  uintmax_t seenWhenKilled;
  int exitStatus;
};

// Where a run is killed: once 3RDPARTY.TMP holds this share of the new list's bytes, or once
// 3RDPARTY.DAT holds as many bytes as the new list.
struct KillStage {
  double ofNewList;
  bool listReplaced;
};

// Watches the rewrite every millisecond (a pump waits for the program's output, which the
// rewrite gives none of) and kills the program at `stage`; `seen` is 3RDPARTY.TMP's size then.
void KillAt(Terminal& terminal, const TempTree& tree, uintmax_t newSize, KillStage stage,
            uintmax_t* seen) {
  const fs::path written = tree.Path("LORD/3RDPARTY.TMP");
  // Where the new list is written until its close gives it its name.
  const fs::path beside = tree.Path("LORD/.3RDPARTY.TMP.duskinst-new");
  const fs::path listFile = tree.Path("LORD/3RDPARTY.DAT");
  std::error_code none;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!terminal.ended && std::chrono::steady_clock::now() < deadline) {
    const fs::path& writing = fs::exists(beside, none) ? beside : written;
    *seen = fs::exists(writing, none) ? fs::file_size(writing, none) : 0;
    if (!stage.listReplaced && fs::exists(writing, none) && *seen >= stage.ofNewList * newSize)
      break;
    if (stage.listReplaced && fs::file_size(listFile, none) == newSize) break;
    PumpFor(terminal, 1);
  }
  kill(terminal.pid, SIGKILL);
}

// The unpacking's pause, the menu's Q and the own window's last key.
void EndAfterTheUnpacking(Terminal& terminal) {
  EXPECT_TRUE(PausedAfter(terminal, kUnzipping));
  Type(terminal, " ");
  EXPECT_TRUE(MenuDrawn(terminal, 2));
  Type(terminal, "q");
  EXPECT_TRUE(WaitUntil(terminal, [&] { return RowWith(terminal, "close this window") > 0; }));
  // A key typed as the prompt comes may be read before the wait for it, or passed over.
  for (int tries = 0; tries < 50 && !terminal.ended; ++tries) {
    Type(terminal, "x");
    PumpFor(terminal, 200);
  }
}

// Runs the installation up to `stage` of a new list of `newSize` bytes, then kills the program;
// a `newSize` of 0 kills nothing.
KilledInstallation InstallAndKill(const std::string& list, uintmax_t newSize, KillStage stage) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, false);
  DeliverRealArchive(tree);
  tree.WriteFile("LORD/3RDPARTY.DAT", list);
  Terminal terminal;
  Start(Build::kWindows, terminal, host, Console::kOwn);
  InstallUpToTheConfiguration(terminal, DosPathOn(Build::kWindows, host));
  Type(terminal, " ");
  uintmax_t seen = 0;
  if (newSize != 0)
    KillAt(terminal, tree, newSize, stage, &seen);
  else
    EndAfterTheUnpacking(terminal);
  EXPECT_TRUE(WaitForEnd(terminal));
  const auto bytesOrNothing = [&](const char* name) {
    return tree.Exists(name) ? tree.ReadFile(name) : std::string();
  };
  return {bytesOrNothing("LORD/3RDPARTY.DAT"), bytesOrNothing("LORD/3RDPARTY.TMP"), seen,
          terminal.exitStatus};
}

TEST(WindowsBuild, AKilledInstallationLeavesTheHostListOldOrNew) {
  std::string list;
  for (int line = 0; list.size() < 48u << 20; ++line)
    list += "MOD" + std::to_string(line) + "\\RUN.EXE /N*\r\n";
  const KilledInstallation clean = InstallAndKill(list, 0, {});
  ASSERT_GT(clean.list.size(), list.size()) << "the clean run added no entry";
  const std::string after = clean.list;
  const KillStage stages[] = {{0, false},    {0.25, false}, {0.5, false},
                              {0.75, false}, {1, false},    {1, true}};
  for (const KillStage& stage : stages) {
    const KilledInstallation run = InstallAndKill(list, after.size(), stage);
    SCOPED_TRACE("killed at " + std::to_string(run.seenWhenKilled) + " bytes of the new list" +
                 (stage.listReplaced ? ", once it was in place" : ""));
    EXPECT_EQ(run.exitStatus, -SIGKILL);
    if (!run.list.empty()) {
      EXPECT_TRUE(run.list == list || run.list == after) << "3RDPARTY.DAT damaged";
    } else {
      EXPECT_EQ(run.written, after) << "3RDPARTY.DAT gone, 3RDPARTY.TMP incomplete";
    }
    const char* left = run.list == list ? "as before" : run.list == after ? "new" : "in TMP";
    if (stage.listReplaced)
      std::printf("killed once the new list was in place: the list %s\n", left);
    else
      std::printf("killed at %ju of %zu bytes of the new list written: the list %s\n",
                  run.seenWhenKilled, after.size(), left);
  }
}

}  // namespace
