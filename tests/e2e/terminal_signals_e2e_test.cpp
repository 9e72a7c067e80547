// Every way a signal ends or stops the real program on a real terminal: the terminal handed back
// exactly, the status telling the signal, and a stopped program taking the terminal again.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/host_tree.h"
#include "e2e/screen_checks.h"
#include "e2e/terminal_harness.h"
#include "support/temp_tree.h"

namespace {

struct SignalRun {
  TempTree tree;
  Terminal terminal;
};

void StartAtMenu(SignalRun& run) {
  StartInstaller(run.terminal, run.tree.root);
  ASSERT_TRUE(MenuDrawn(run.terminal, 1));
}

void StartAtHostQuestion(SignalRun& run) {
  StartAtMenu(run);
  Type(run.terminal, "1");
  ASSERT_TRUE(Prompted(run.terminal, kHostQuestion));
}

class EndingSignalOfItsOwn : public testing::TestWithParam<int> {};

// Raised again after the hand-over, so the status is the signal itself.
TEST_P(EndingSignalOfItsOwn, HandsTheTerminalBackAndEndsByThatSignal) {
  SignalRun run;
  StartAtMenu(run);
  ASSERT_EQ(kill(run.terminal.pid, GetParam()), 0);
  ASSERT_TRUE(WaitForEnd(run.terminal));
  EXPECT_EQ(run.terminal.exitStatus, -GetParam());
  ExpectTerminalHandedBack(run.terminal);
  ExpectMenuLeftAtEnd(run.terminal);
}

std::string SignalName(int signalNumber) {
  if (signalNumber == SIGRTMIN) return "RTMIN";
  if (signalNumber == SIGRTMAX) return "RTMAX";
  return sigabbrev_np(signalNumber);
}

INSTANTIATE_TEST_SUITE_P(DefaultEndsTheProgram, EndingSignalOfItsOwn,
                         testing::Values(SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                         SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP, SIGIO, SIGPWR,
                                         SIGSTKFLT, SIGRTMIN, SIGRTMAX, SIGSEGV, SIGBUS, SIGFPE,
                                         SIGILL, SIGABRT),
                         [](const auto& info) { return SignalName(info.param); });

bool Stopped(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, name, state;
  status >> pidField >> name >> state;
  return state == "T";
}

bool InRawMode(const Terminal& terminal) {
  const termios settings = TerminalSettings(terminal);
  return (settings.c_lflag & (ICANON | ECHO)) == 0;
}

class StopSignal : public testing::TestWithParam<int> {};

// Stopped halfway through an answer, the shell writing over the screen meanwhile, continued: the
// screen is drawn anew and the rest of the answer is typed as before.
TEST_P(StopSignal, ContinuesWithTheScreenRedrawnAndTheTerminalRawAgain) {
  SignalRun run;
  Terminal& terminal = run.terminal;
  ASSERT_NO_FATAL_FAILURE(StartAtHostQuestion(run));
  const std::string answer = DosPathOf(run.tree.root) + "\\NOWHERE";
  const std::string before = answer.substr(0, answer.size() - 4);
  Type(terminal, before);
  ASSERT_TRUE(Prompted(terminal, kHostQuestion + before));

  ASSERT_EQ(kill(terminal.pid, GetParam()), 0);
  ASSERT_TRUE(WaitUntil(terminal, [&] { return Stopped(terminal.pid); }));
  if (GetParam() == SIGTSTP) {
    EXPECT_TRUE(SameSettings(TerminalSettings(terminal), terminal.settingsBefore));
    EXPECT_TRUE(terminal.cursorVisible);
    EXPECT_GT(terminal.screenBytes.rfind("\x1b[?1036r"), terminal.screenBytes.rfind("\x1b[?1036h"));
  }
  // What a shell does meanwhile: its own modes, a line about the job, a cleared screen.
  ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &terminal.settingsBefore), 0);
  const char shell[] = "\x1b[2J\x1b[H[1]+  Stopped                 duskinst\r\n$ fg\r\n";
  vterm_input_write(terminal.emulator, shell, sizeof shell - 1);

  ASSERT_EQ(kill(terminal.pid, SIGCONT), 0);
  ASSERT_TRUE(Prompted(terminal, kHostQuestion + before)) << RowText(terminal, 1);
  EXPECT_EQ(RowWith(terminal, "Stopped"), 0);
  EXPECT_EQ(RowText(terminal, 2),
            "      This is the program that will create your CFG file for DUSKFANG.EXE");
  EXPECT_EQ(CellAt(terminal, 2, 7).foreground, kCyan);
  EXPECT_TRUE(InRawMode(terminal));
  Type(terminal,
       "HERX\x7f"
       "E\r");
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 0);
  EXPECT_EQ(RowText(terminal, 9), kHostQuestion + answer);
  ExpectText(terminal, Expected{10, 1, "INVALID DIRECTORY", kGreen});
  ExpectTerminalHandedBack(terminal);
}

INSTANTIATE_TEST_SUITE_P(StopAndContinue, StopSignal, testing::Values(SIGTSTP, SIGSTOP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The 80x25 screen's cells as the terminal shows them now, top row first.
std::vector<std::vector<ScreenCell>> ScreenCells(const Terminal& terminal) {
  std::vector<std::vector<ScreenCell>> cells(kScreenRows);
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      cells[row - 1].push_back(CellAt(terminal, row, column));
  return cells;
}

// Each cell the terminal has room for shows the screen's cell from row `top` (0-based) on: its
// character, and for a visible one its colours; below the screen's last row nothing.
std::string CellsDifferingFrom(const Terminal& terminal,
                               const std::vector<std::vector<ScreenCell>>& screen, int top) {
  std::string differing;
  for (int row = 1; row <= terminal.rows; ++row) {
    for (int column = 1; column <= std::min(terminal.columns, kScreenColumns); ++column) {
      const ScreenCell shown = CellAt(terminal, row, column);
      const bool onScreen = top + row <= kScreenRows;
      const ScreenCell expected =
          onScreen ? screen[top + row - 1][column - 1] : ScreenCell{U' ', 0, 0};
      const bool same = shown.character == expected.character &&
                        (expected.character == U' ' || (shown.foreground == expected.foreground &&
                                                        shown.background == expected.background));
      if (!same) differing += " " + std::to_string(row) + "," + std::to_string(column);
    }
  }
  return differing;
}

// A change of size redraws the screen from its model, as a continue does: narrower than 80
// columns what fits, fewer than 25 rows the rows around the cursor; back at full size, every
// cell as it was, also the ones that did not fit meanwhile.
TEST(TerminalResized, TheScreenIsDrawnAnewFromItsModelAtEverySize) {
  SignalRun run;
  Terminal& terminal = run.terminal;
  ASSERT_NO_FATAL_FAILURE(StartAtHostQuestion(run));
  Type(terminal, "C:\\BB");
  ASSERT_TRUE(Prompted(terminal, kHostQuestion + "C:\\BB"));
  const std::vector<std::vector<ScreenCell>> screen = ScreenCells(terminal);
  const ScreenPosition cursor = CursorPosition(terminal);
  struct Size {
    int rows, columns, top;
  };
  for (const Size size :
       {Size{25, 60, 0}, Size{25, 80, 0}, Size{30, 100, 0}, Size{8, 80, 1}, Size{25, 80, 0}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    const int clears = TimesWritten(terminal, "\x1b[2J");
    ResizeTerminal(terminal, size.rows, size.columns);
    ASSERT_TRUE(WaitUntil(terminal, [&] {
      const ScreenPosition now = CursorPosition(terminal);
      return TimesWritten(terminal, "\x1b[2J") > clears && now.row == cursor.row - size.top &&
             now.column == cursor.column;
    })) << "not redrawn";
    EXPECT_EQ(CellsDifferingFrom(terminal, screen, size.top), "");
  }
  Type(terminal, "S\r");
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 0);
  ExpectText(terminal, Expected{10, 1, "INVALID DIRECTORY", kGreen});
  ExpectTerminalHandedBack(terminal);
}

// A window dragged: 21 sizes 50 ms apart are drawn once or twice, not 21 times, for the last size.
TEST(TerminalResized, ARunOfResizesIsDrawnForTheLastSizeOnly) {
  SignalRun run;
  Terminal& terminal = run.terminal;
  ASSERT_NO_FATAL_FAILURE(StartAtHostQuestion(run));
  const std::vector<std::vector<ScreenCell>> screen = ScreenCells(terminal);
  const ScreenPosition cursor = CursorPosition(terminal);
  const int clears = TimesWritten(terminal, "\x1b[2J");
  for (int size = 0; size <= 20; ++size) {
    ResizeTerminal(terminal, 25 + size % 5, 80 + size);
    PumpFor(terminal, 50);
  }
  ResizeTerminal(terminal, 25, 80);
  ASSERT_TRUE(WaitUntil(terminal, [&] {
    const ScreenPosition now = CursorPosition(terminal);
    return TimesWritten(terminal, "\x1b[2J") > clears && now.row == cursor.row &&
           now.column == cursor.column && CellsDifferingFrom(terminal, screen, 0).empty();
  })) << CellsDifferingFrom(terminal, screen, 0);
  PumpFor(terminal, 300);
  EXPECT_LE(TimesWritten(terminal, "\x1b[2J") - clears, 3);
  Type(terminal, "\x03");
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 255);
}

// Stopped and continued twice: each stop hands the terminal back as found, each continue takes
// it again and draws the menu anew, so the handler is armed again after the first.
TEST(StopTwice, EachStopHandsTheTerminalBackAndEachContinueTakesItAgain) {
  SignalRun run;
  Terminal& terminal = run.terminal;
  StartAtMenu(run);
  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE("stop " + std::to_string(cycle));
    ASSERT_EQ(kill(terminal.pid, SIGTSTP), 0);
    ASSERT_TRUE(WaitUntil(terminal, [&] { return Stopped(terminal.pid); }));
    EXPECT_TRUE(SameSettings(TerminalSettings(terminal), terminal.settingsBefore))
        << "the terminal left raw while stopped";
    EXPECT_TRUE(terminal.cursorVisible);
    const int clears = TimesWritten(terminal, "\x1b[2J");
    ASSERT_EQ(kill(terminal.pid, SIGCONT), 0);
    ASSERT_TRUE(WaitUntil(terminal, [&] {
      return TimesWritten(terminal, "\x1b[2J") > clears && InRawMode(terminal) &&
             RowWith(terminal, "Get Outta' Here...") == 9;
    })) << "not taken again";
    ExpectMenuScreen(terminal);
  }
  Type(terminal, "q");
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 0);
  ExpectTerminalHandedBack(terminal);
}

// SIGTERM at random moments of the first milliseconds, while the program takes the terminal:
// whenever it comes, the terminal is never left raw.
TEST(StartUpRace, ATerminationSignalDuringStartUpNeverLeavesTheTerminalRaw) {
  constexpr int kRuns = 500;
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> delay(500, 6000);
  int leftRaw = 0;
  for (int run = 0; run < kRuns; ++run) {
    TempTree tree;
    Terminal terminal;
    StartInstaller(terminal, tree.root);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(terminal.pid, SIGTERM);
    ASSERT_TRUE(WaitForEnd(terminal));
    EXPECT_TRUE(terminal.exitStatus == 255 || terminal.exitStatus == -SIGTERM)
        << terminal.exitStatus;
    if (!SameSettings(TerminalSettings(terminal), terminal.settingsBefore)) ++leftRaw;
  }
  EXPECT_EQ(leftRaw, 0) << "of " << kRuns << " runs";
}

// A whole installation up to the archive, here a stand-in that notes its process id, says it
// started and sleeps; on a terminal taller than the screen, so a scroll region left set shows.
struct ArchiveRun {
  TempTree tree;
  Terminal terminal;
  std::string host;
  pid_t archive = -1;  // once it has started
};

void StartTheSleepingArchive(ArchiveRun& run) {
  run.host = MakeHostDirectory(run.tree, true);
  run.tree.WriteFile("LORD/DUSKZIP.EXE", "#!/bin/sh\necho $$ >" + run.tree.root +
                                             "/archive.pid\necho 'archive started' >/dev/tty\n"
                                             "exec sleep 20 >/dev/null 2>&1\n");
  Terminal& terminal = run.terminal;
  terminal.rows = 30;
  StartInstaller(terminal, run.host);
  ASSERT_NO_FATAL_FAILURE(InstallUpToTheArchive(terminal, run.host, 1));
  ASSERT_TRUE(WaitUntil(terminal, [&] { return RowWith(terminal, "archive started") > 0; }));
  run.archive = std::stoi(run.tree.ReadFile("archive.pid"));
}

// The archive's process has ended (or waits, ended, for a parent to collect it).
bool ArchiveEnded(const ArchiveRun& run) {
  for (int wait = 0; wait < 100; ++wait) {
    std::ifstream status("/proc/" + std::to_string(run.archive) + "/stat");
    std::string pidField, name, state;
    if (!(status >> pidField >> name >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class KeyWhileTheArchiveRuns : public testing::TestWithParam<const char*> {};

// As on DOS, where DOS's own handlers are in force for a started program: the interrupt or quit
// key ends the archive, and the installer goes on to its pause.
TEST_P(KeyWhileTheArchiveRuns, EndsTheArchiveAndTheInstallerGoesOnToItsPause) {
  ArchiveRun run;
  ASSERT_NO_FATAL_FAILURE(StartTheSleepingArchive(run));
  Terminal& terminal = run.terminal;
  Type(terminal, GetParam());
  ASSERT_TRUE(PausedAfter(terminal, "archive started"))
      << "status " << terminal.exitStatus << ", row " << RowWith(terminal, "archive started")
      << ": " << RowText(terminal, RowWith(terminal, "archive started") + 1);
  EXPECT_TRUE(ArchiveEnded(run));
  Type(terminal, " ");
  QuitAtTheMenu(terminal, 2);
  ExpectTerminalHandedBack(terminal);
}

INSTANTIATE_TEST_SUITE_P(InterruptAndQuit, KeyWhileTheArchiveRuns, testing::Values("\x03", "\x1c"),
                         [](const auto& info) {
                           return std::string(info.param[0] == 3 ? "CtrlC" : "CtrlBackslash");
                         });

// The last scroll region the program set on the terminal.
std::string LastScrollRegion(const Terminal& terminal) {
  std::string last;
  const std::regex region("\x1b\\[[0-9;]*r");
  const std::string& bytes = terminal.screenBytes;
  for (auto match = std::sregex_iterator(bytes.begin(), bytes.end(), region);
       match != std::sregex_iterator(); ++match)
    last = match->str();
  return last;
}

// The installer and the archive are stopped, and the terminal as the stop leaves it: handed back
// as found (the archive runs on a terminal of its own, whose output the installer shows).
bool BothStoppedAndTheTerminalHandedBack(Terminal& terminal, pid_t archive) {
  return WaitUntil(terminal, [&] {
    return Stopped(terminal.pid) && Stopped(archive) &&
           SameSettings(TerminalSettings(terminal), terminal.settingsBefore) &&
           LastScrollRegion(terminal) == "\x1b[r" && terminal.cursorVisible;
  });
}

// Ctrl-Z while the archive runs stops both, the terminal handed back; continued, the archive goes
// on and the installer after it.
TEST(StopWhileTheArchiveRuns, StopsBothAndHandsTheTerminalBack) {
  ArchiveRun run;
  ASSERT_NO_FATAL_FAILURE(StartTheSleepingArchive(run));
  Terminal& terminal = run.terminal;
  Type(terminal, "\x1a");
  ASSERT_TRUE(BothStoppedAndTheTerminalHandedBack(terminal, run.archive));
  ASSERT_EQ(kill(-terminal.pid, SIGCONT), 0);
  ASSERT_EQ(kill(run.archive, SIGTERM), 0);
  ASSERT_TRUE(PausedAfter(terminal, "archive started"));
  Type(terminal, " ");
  QuitAtTheMenu(terminal, 2);
  ExpectTerminalHandedBack(terminal);
}

// SIGTSTP sent to the installer alone while the archive runs stops the archive too, so it does
// not print over the shell; SIGCONT to the installer alone continues both.
TEST(StopWhileTheArchiveRuns, AStopOfTheInstallerAloneStopsTheArchiveAndAContinueBoth) {
  ArchiveRun run;
  ASSERT_NO_FATAL_FAILURE(StartTheSleepingArchive(run));
  Terminal& terminal = run.terminal;
  ASSERT_EQ(kill(terminal.pid, SIGTSTP), 0);
  ASSERT_TRUE(BothStoppedAndTheTerminalHandedBack(terminal, run.archive))
      << "installer " << (Stopped(terminal.pid) ? "stopped" : "running") << ", archive "
      << (Stopped(run.archive) ? "stopped" : "running");
  ASSERT_EQ(kill(terminal.pid, SIGCONT), 0);
  ASSERT_TRUE(WaitUntil(terminal, [&] { return !Stopped(terminal.pid) && !Stopped(run.archive); }));
  ASSERT_EQ(kill(run.archive, SIGTERM), 0);
  ASSERT_TRUE(PausedAfter(terminal, "archive started"));
  Type(terminal, " ");
  QuitAtTheMenu(terminal, 2);
  ExpectTerminalHandedBack(terminal);
}

// What the archive printed stays on the screen through every redraw: after a resize while it
// runs, and after a resize or a stop and continue at the pause that follows it.
enum class Disturbance { kResizeWhileRunning, kResizeAtThePause, kStopAtThePause };

class ArchiveLinesKept : public testing::TestWithParam<Disturbance> {};

// Waits until the screen has been cleared and drawn anew since `clears` clears.
bool RedrawnSince(Terminal& terminal, int clears) {
  return WaitUntil(terminal, [&] {
    return TimesWritten(terminal, "\x1b[2J") > clears && RowWith(terminal, "Hit Any Key") > 0;
  });
}

TEST_P(ArchiveLinesKept, ThroughEveryRedraw) {
  ArchiveRun run;
  ASSERT_NO_FATAL_FAILURE(StartTheSleepingArchive(run));
  Terminal& terminal = run.terminal;
  const int clears = TimesWritten(terminal, "\x1b[2J");
  if (GetParam() == Disturbance::kResizeWhileRunning) ResizeTerminal(terminal, 25, 80);
  ASSERT_EQ(kill(run.archive, SIGTERM), 0);
  ASSERT_TRUE(PausedAfter(terminal, "archive started")) << RowText(terminal, 1);
  if (GetParam() == Disturbance::kResizeAtThePause) {
    ResizeTerminal(terminal, 30, 100);
    ASSERT_TRUE(RedrawnSince(terminal, clears));
  } else if (GetParam() == Disturbance::kStopAtThePause) {
    ASSERT_EQ(kill(terminal.pid, SIGTSTP), 0);
    ASSERT_TRUE(WaitUntil(terminal, [&] { return Stopped(terminal.pid); }));
    const char shell[] = "\x1b[2J\x1b[H[1]+  Stopped                 duskinst\r\n$ fg\r\n";
    vterm_input_write(terminal.emulator, shell, sizeof shell - 1);
    ASSERT_EQ(kill(terminal.pid, SIGCONT), 0);
    ASSERT_TRUE(RedrawnSince(terminal, clears));
  }
  EXPECT_TRUE(PausedAfter(terminal, "archive started"));
  EXPECT_EQ(RowWith(terminal, "archive started"), RowWith(terminal, kUnzipping) + 1);
  Type(terminal, " ");
  QuitAtTheMenu(terminal, 2);
  ExpectTerminalHandedBack(terminal);
}

std::string DisturbanceName(const testing::TestParamInfo<Disturbance>& info) {
  static const char* const kNames[] = {"ResizeWhileRunning", "ResizeAtThePause", "StopAtThePause"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Redraws, ArchiveLinesKept,
                         testing::Values(Disturbance::kResizeWhileRunning,
                                         Disturbance::kResizeAtThePause,
                                         Disturbance::kStopAtThePause),
                         DisturbanceName);

class SignalWhileTheArchiveRuns : public testing::TestWithParam<int> {};

// A signal from outside that ends the installer hands the lent terminal back too, and the archive
// ends with the installer.
TEST_P(SignalWhileTheArchiveRuns, HandsTheTerminalBackAndEndsTheArchiveToo) {
  ArchiveRun run;
  ASSERT_NO_FATAL_FAILURE(StartTheSleepingArchive(run));
  Terminal& terminal = run.terminal;
  ASSERT_EQ(kill(terminal.pid, GetParam()), 0);
  ASSERT_TRUE(WaitForEnd(terminal));
  const bool endsWith255 = GetParam() == SIGTERM || GetParam() == SIGHUP;
  EXPECT_EQ(terminal.exitStatus, endsWith255 ? 255 : -GetParam());
  ExpectTerminalHandedBack(terminal);
  EXPECT_TRUE(ArchiveEnded(run)) << "the archive runs on";
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, SignalWhileTheArchiveRuns,
                         testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGSEGV),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
