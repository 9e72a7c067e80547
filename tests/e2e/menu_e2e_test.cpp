// The title screen and menu of the real program on a real terminal: layout, colours, keys, ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "e2e/screen_checks.h"
#include "e2e/terminal_harness.h"
#include "e2e/terminal_keys.h"
#include "support/temp_tree.h"

namespace {

// The program, started in an empty directory of its own; the terminal goes first.
struct MenuRun {
  TempTree tree;
  Terminal terminal;
};

void StartAtMenu(MenuRun& run) {
  StartInstaller(run.terminal, run.tree.root);
  ASSERT_TRUE(MenuDrawn(run.terminal, 1)) << RowText(run.terminal, 1);
}

void ExpectEndedAtMenu(MenuRun& run, int status, int draws) {
  ASSERT_TRUE(WaitForEnd(run.terminal));
  EXPECT_EQ(run.terminal.exitStatus, status);
  EXPECT_EQ(TimesWritten(run.terminal, kMenuTitle), draws);
  ExpectMenuLeftAtEnd(run.terminal);
  ExpectTerminalHandedBack(run.terminal);
  EXPECT_EQ(run.terminal.standardOutput, "");
}

TEST(MenuOnTerminal, ScreenMatchesItsLayoutCellByCell) {
  MenuRun run;
  StartAtMenu(run);
  ExpectMenuScreen(run.terminal);
  Type(run.terminal, "q");
  ExpectEndedAtMenu(run, 0, 1);
}

class QuitKey : public testing::TestWithParam<const char*> {};

TEST_P(QuitKey, EndsWithStatusZeroAndLeavesTheMenuVisible) {
  MenuRun run;
  StartAtMenu(run);
  Type(run.terminal, GetParam());
  ExpectEndedAtMenu(run, 0, 1);
}

INSTANTIATE_TEST_SUITE_P(LowerAndUpperCase, QuitKey, testing::Values("q", "Q"));

TEST(MenuOnTerminal, KeysThatAreNoChoiceRedrawTheIdenticalMenu) {
  MenuRun run;
  StartAtMenu(run);
  const char* others[] = {keys::kEnter, keys::kEscape, " ", "2", "x"};
  int draws = 1;
  for (const char* key : others) {
    SCOPED_TRACE(std::string("key ") + std::to_string(static_cast<unsigned char>(key[0])));
    Type(run.terminal, key);
    ASSERT_TRUE(MenuDrawn(run.terminal, ++draws));
    ExpectMenuScreen(run.terminal);
  }
  Type(run.terminal, "q");
  ExpectEndedAtMenu(run, 0, draws);
}

// An extended key is a zero, which redraws, then its scan code, taken as the next key at once.
struct ExtendedKey {
  const char* name;
  const char* bytes;
};

void PrintTo(const ExtendedKey& key, std::ostream* out) {
  *out << key.name;
}

class ExtendedQuitKey : public testing::TestWithParam<ExtendedKey> {};

TEST_P(ExtendedQuitKey, EndsAfterOneRedraw) {
  MenuRun run;
  StartAtMenu(run);
  Type(run.terminal, GetParam().bytes);
  ExpectEndedAtMenu(run, 0, 2);
}

INSTANTIATE_TEST_SUITE_P(ScanCodesOfQAndq, ExtendedQuitKey,
                         testing::Values(ExtendedKey{"PageDown", keys::kPageDown},
                                         ExtendedKey{"AltF10", keys::kAltF10}),
                         [](const auto& info) { return std::string(info.param.name); });

class ExtendedOtherKey : public testing::TestWithParam<ExtendedKey> {};

TEST_P(ExtendedOtherKey, RedrawsTwiceThenWaits) {
  MenuRun run;
  StartAtMenu(run);
  Type(run.terminal, GetParam().bytes);
  ASSERT_TRUE(MenuDrawn(run.terminal, 3));
  EXPECT_FALSE(run.terminal.ended);
  Type(run.terminal, "q");
  ExpectEndedAtMenu(run, 0, 3);
}

INSTANTIATE_TEST_SUITE_P(ScanCodesThatAreNoChoice, ExtendedOtherKey,
                         testing::Values(ExtendedKey{"F1", keys::kF1},
                                         ExtendedKey{"Up", keys::kUp}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MenuOnTerminal, AltNRedrawsThenStartsANewInstallation) {
  MenuRun run;
  StartAtMenu(run);
  Type(run.terminal, keys::kAltN);
  ASSERT_TRUE(WaitUntil(run.terminal, [&] {
    return RowText(run.terminal, 9) + " " == kHostQuestion &&
           CursorPosition(run.terminal).column == 50;
  })) << RowText(run.terminal, 9);
  EXPECT_EQ(TimesWritten(run.terminal, kMenuTitle), 2);
  EXPECT_EQ(RowText(run.terminal, 1), "");
  EXPECT_EQ(RowText(run.terminal, 2),
            "      This is the program that will create your CFG file for DUSKFANG.EXE");
  EXPECT_EQ(CursorPosition(run.terminal).row, 9);
  Type(run.terminal, keys::kCtrlC);
  ASSERT_TRUE(WaitForEnd(run.terminal));
  EXPECT_EQ(run.terminal.exitStatus, 255);
  EXPECT_EQ(RowText(run.terminal, 9), kHostQuestion + "^C");
  ExpectTerminalHandedBack(run.terminal);
}

TEST(MenuOnTerminal, CtrlCEndsWithCaretCAndStatus255) {
  MenuRun run;
  StartAtMenu(run);
  Type(run.terminal, keys::kCtrlC);
  ASSERT_TRUE(WaitForEnd(run.terminal));
  EXPECT_EQ(run.terminal.exitStatus, 255);
  EXPECT_EQ(RowText(run.terminal, 9), std::string(28, ' ') + "Q. Get Outta' Here...^C");
  EXPECT_EQ(CursorPosition(run.terminal).row, 10);
  EXPECT_EQ(CursorPosition(run.terminal).column, 1);
  ExpectTerminalHandedBack(run.terminal);
  EXPECT_EQ(run.terminal.standardOutput, "");
}

// The keys typed behind Ctrl-C are dropped with it, from the terminal too: none is left for the
// shell to read once the program has ended. (Raw, so the count holds bytes of unended lines.)
TEST(MenuOnTerminal, CtrlCDropsTheKeysTypedBehindIt) {
  MenuRun run;
  StartAtMenu(run);
  Type(run.terminal, std::string(keys::kCtrlC) + "1q");
  ASSERT_TRUE(WaitForEnd(run.terminal));
  EXPECT_EQ(run.terminal.exitStatus, 255);
  termios raw{};
  ASSERT_EQ(tcgetattr(run.terminal.slave, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(run.terminal.slave, TCSANOW, &raw), 0);
  int waiting = -1;
  ASSERT_EQ(ioctl(run.terminal.slave, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 0);
}

// The terminal's answers are never keys, whenever they come: here the cursor report comes after
// the start-up's wait, as over a slow link, and with it OSC strings such as the answer to a
// background query that a multiplexer passed on, ended by ST or BEL, in either order.
TEST(MenuOnTerminal, AnswersThatComeAfterTheWaitAreNoKeys) {
  const std::string background = "\x1b]11;rgb:ffff/ffff/ffff\x1b\\";
  const std::string foreground = "\x1b]10;rgb:0000/0000/0000\a";
  for (bool cursorFirst : {true, false}) {
    SCOPED_TRACE(cursorFirst ? "cursor report first" : "OSC strings first");
    MenuRun run;
    run.terminal.holdAnswers = true;
    StartAtMenu(run);  // drawn once the wait for the cursor report is over
    const std::string cursor = run.terminal.heldAnswers;
    ASSERT_EQ(cursor.substr(0, 2), "\x1b[");
    ASSERT_EQ(cursor.back(), 'R');
    Type(run.terminal,
         cursorFirst ? cursor + background + foreground : background + foreground + cursor);
    Type(run.terminal, "q");
    ExpectEndedAtMenu(run, 0, 1);
  }
}

// 110 baud: one byte every 91 ms.
constexpr int kSlowLinkByteMilliseconds = 91;

// A cursor report late and slow, as over a slow link, is recognised by its form however slowly
// its bytes come: at the menu none of them is a key (its ESC no Esc, its digits no choice).
TEST(MenuOnTerminal, ALateSlowCursorReportIsNoKeys) {
  MenuRun run;
  run.terminal.holdAnswers = true;
  StartAtMenu(run);
  const std::string cursor = run.terminal.heldAnswers;
  ASSERT_EQ(cursor.substr(0, 2), "\x1b[");
  TypeSlowly(run.terminal, cursor, kSlowLinkByteMilliseconds);
  Type(run.terminal, "q");
  ExpectEndedAtMenu(run, 0, 1);
}

// The same in the middle of an answer: it types nothing into it.
TEST(MenuOnTerminal, ALateSlowCursorReportTypesNothingIntoAnAnswer) {
  MenuRun run;
  run.terminal.holdAnswers = true;
  StartAtMenu(run);
  const std::string cursor = run.terminal.heldAnswers;
  Type(run.terminal, "1");
  ASSERT_TRUE(Prompted(run.terminal, kHostQuestion));
  Type(run.terminal, "AB");
  TypeSlowly(run.terminal, cursor, kSlowLinkByteMilliseconds);
  Type(run.terminal, "C\r");
  ASSERT_TRUE(WaitForEnd(run.terminal));
  EXPECT_EQ(RowText(run.terminal, 9), kHostQuestion + "ABC");
  EXPECT_EQ(RowText(run.terminal, 10), "INVALID DIRECTORY");
}

// Alt+] sends ESC ], which begins an OSC string; one never ended is waited for half a second from
// its start at most, however the typing goes on, and the keys after that are typed.
TEST(MenuOnTerminal, AnUnendedOscStringHoldsKeysForHalfASecondAtMost) {
  MenuRun run;
  StartAtMenu(run);
  Type(run.terminal, "1");
  ASSERT_TRUE(Prompted(run.terminal, kHostQuestion));
  const std::string typed = "cdefghijklmnopqrstuv";
  Type(run.terminal, "AB\x1b]");
  TypeSlowly(run.terminal, typed, 100);
  Type(run.terminal, "Z\r");
  ASSERT_TRUE(WaitForEnd(run.terminal));
  EXPECT_EQ(RowText(run.terminal, 10), "INVALID DIRECTORY");
  const std::string answer = RowText(run.terminal, 9).substr(kHostQuestion.size());
  ASSERT_GE(answer.size(), 3u);
  EXPECT_EQ(answer.substr(0, 2), "AB");
  EXPECT_EQ(answer.back(), 'Z');
  const std::string kept = answer.substr(2, answer.size() - 3);
  EXPECT_GE(kept.size(), 12u) << answer;  // the keys from 0.9 s on, whatever the machine's load
  EXPECT_TRUE(typed.ends_with(kept)) << answer;
}

// What a terminal sends for keys in modes a program before left on (the installer resets them at
// the start, where the terminal lets it): keypad Enter in application mode is Enter, a mouse
// click's X10 reports type nothing.
TEST(MenuOnTerminal, KeysInModesAnotherProgramLeftOnAreTheirKeys) {
  MenuRun run;
  StartAtMenu(run);
  Type(run.terminal, "1");
  ASSERT_TRUE(Prompted(run.terminal, kHostQuestion));
  Type(run.terminal, "AB\x1b[M *4\x1b[M#*4\x1bOM");
  ASSERT_TRUE(WaitForEnd(run.terminal)) << RowText(run.terminal, 9);
  EXPECT_EQ(RowText(run.terminal, 9), kHostQuestion + "AB");
  EXPECT_EQ(RowText(run.terminal, 10), "INVALID DIRECTORY");
  ExpectTerminalHandedBack(run.terminal);
}

// Output kept to what changes, for slow links: the screen cleared once at the start, rows drawn
// as their text, never blanked by erasing runs on an 80-column terminal.
TEST(MenuOnTerminal, TheMenuIsDrawnWithOneClearAndNoBlankingRuns) {
  MenuRun run;
  StartAtMenu(run);
  EXPECT_EQ(TimesWritten(run.terminal, "\x1b[2J"), 1);
  const std::regex blanking("\x1b\\[[0-9]*X");
  const std::string& bytes = run.terminal.screenBytes;
  EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), blanking),
                          std::sregex_iterator()),
            0);
  Type(run.terminal, "q");
  ExpectEndedAtMenu(run, 0, 1);
}

class EndingSignal : public testing::TestWithParam<int> {};

TEST_P(EndingSignal, EndsWithStatus255AndHandsTheTerminalBack) {
  MenuRun run;
  StartAtMenu(run);
  kill(run.terminal.pid, GetParam());
  ASSERT_TRUE(WaitForEnd(run.terminal));
  EXPECT_EQ(run.terminal.exitStatus, 255);
  ExpectTerminalHandedBack(run.terminal);
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, EndingSignal, testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(MenuOnTerminal, WithoutATerminalOneLineOnStandardErrorAndStatus1) {
  TempTree tree;
  DetachedRun run = RunWithoutTerminal(tree.root);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.standardOutput, "");
  ASSERT_FALSE(run.standardError.empty());
  EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
}

// As a Debian program: --help and --version print to standard output with status 0 and need
// no terminal (this run has none, where the dialogue ends with status 1); any other argument
// gives one line on standard error and status 2.
TEST(CommandLine, HelpAndVersionNeedNoTerminalAndOtherArgumentsAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string outputStart;  // what standard output starts with
    std::string errorNames;   // what the line on standard error names, "" for no line
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: duskinst [--help | --version]\n", ""},
      {{"--version"}, 0, "duskinst 1.01\n", ""},
      {{"-h"}, 2, "", "'-h'"},
      {{"C:\\BBS\\LORD"}, 2, "", "'C:\\BBS\\LORD'"},
      {{"--version", "--help"}, 2, "", "'--help'"},
      {{""}, 2, "", "''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    TempTree tree;
    const DetachedRun run = RunWithoutTerminal(tree.root, c.arguments);
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_EQ(run.standardOutput.substr(0, c.outputStart.size()), c.outputStart);
    if (c.errorNames.empty()) {
      EXPECT_EQ(run.standardError, "");
      EXPECT_TRUE(!run.standardOutput.empty() && run.standardOutput.back() == '\n')
          << run.standardOutput;
      continue;
    }
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_NE(run.standardError.find(c.errorNames), std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
  }
}

// An answer that cannot be written (a full device, a closed standard output) is no success:
// status 1 and one line on standard error.
TEST(CommandLine, HelpAndVersionThatCannotBeWrittenEndWithStatus1AndOneLine) {
  const struct {
    const char* argument;
    bool closed;  // standard output closed, else on /dev/full
  } cases[] = {{"--help", false}, {"--version", false}, {"--help", true}, {"--version", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.argument) + (c.closed ? " >&-" : " >/dev/full"));
    TempTree tree;
    const DetachedRun run = RunWithoutTerminal(tree.root, {c.argument}, [&] {
      if (c.closed) {
        close(STDOUT_FILENO);
      } else {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0 || dup2(full, STDOUT_FILENO) < 0) _exit(126);
      }
    });
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("duskinst: "), std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
  }
}

// On a terminal, --version leaves it untouched: nothing written to it, its modes as they were.
TEST(CommandLine, VersionOnATerminalLeavesItUntouched) {
  MenuRun run;
  run.terminal.arguments = {"--version"};
  StartInstaller(run.terminal, run.tree.root);
  ASSERT_TRUE(WaitForEnd(run.terminal));
  EXPECT_EQ(run.terminal.exitStatus, 0);
  EXPECT_EQ(run.terminal.standardOutput, "duskinst 1.01\n");
  EXPECT_EQ(run.terminal.screenBytes, "");
  EXPECT_TRUE(SameSettings(TerminalSettings(run.terminal), run.terminal.settingsBefore));
}

}  // namespace
