// Whole installations and an uninstall, typed on a real terminal into a temporary host tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/host_tree.h"
#include "e2e/screen_checks.h"
#include "e2e/terminal_harness.h"
#include "support/run_error_output.h"

namespace {

const std::string kIntroduction[] = {
    "      This is the program that will create your CFG file for DUSKFANG.EXE",
    "      to use. Be SURE that you only use this program to make ANY changes to",
    "      these files.",
    "      New Installations should have all the files in your LORD directory.",
    "      This program then will create its own directory called DUSKFANG and",
    "      Then this program must be run while in that directory.",
};

struct Answers {
  std::string sysOp;
  std::string bbs;
  std::string donor;
};

// Menu choice 1 up to the host directory question, which gets `hostAnswer`.
void StartInstallation(Terminal& terminal, const std::string& hostAnswer) {
  Type(terminal, "1");
  ASSERT_TRUE(Prompted(terminal, kHostQuestion)) << RowText(terminal, 9);
  Type(terminal, hostAnswer + "\r");
}

// The three questions, each answered when its prompt waits.
void AnswerQuestions(Terminal& terminal, const Answers& answers) {
  ASSERT_TRUE(Prompted(terminal, kSysOpQuestion));
  Type(terminal, answers.sysOp + "\r");
  ASSERT_TRUE(Prompted(terminal, kBbsQuestion));
  Type(terminal, answers.bbs + "\r");
  ASSERT_TRUE(Prompted(terminal, kDonorQuestion));
  Type(terminal, answers.donor + "\r");
}

// From the pause after the configuration file to the menu.
void FinishInstallation(Terminal& terminal, int menuDraws) {
  ASSERT_TRUE(PausedAfter(terminal, kCfgWritten));
  Type(terminal, " ");
  ASSERT_TRUE(PausedAfter(terminal, kUnzipping));
  Type(terminal, " ");
  ASSERT_TRUE(MenuDrawn(terminal, menuDraws));
}

void ExpectIntroductionAndQuestion(const Terminal& terminal, const std::string& hostAnswer) {
  EXPECT_EQ(RowText(terminal, 1), "");
  for (int line = 0; line < 6; ++line)
    ExpectText(terminal, Expected{line + 2, 1, kIntroduction[line], kCyan});
  EXPECT_EQ(RowText(terminal, 8), "");
  ExpectText(terminal, Expected{9, 1, kHostQuestion + hostAnswer, kCyan});
}

// The questions and the pause after the configuration file, each at its place and colour.
void ExpectQuestionsAndFirstPause(const Terminal& terminal, const Answers& answers) {
  const int sysOp = RowWith(terminal, kSysOpQuestion);
  ASSERT_GT(sysOp, 2);
  EXPECT_EQ(RowText(terminal, sysOp - 2), "Please answer ALL the questions:");
  EXPECT_EQ(RowText(terminal, sysOp - 1), "");
  ExpectText(terminal, Expected{sysOp, 1, kSysOpQuestion, kCyan});
  ExpectText(terminal, Expected{sysOp, 34, answers.sysOp, kGreen});
  ExpectText(terminal, Expected{sysOp + 1, 1, kBbsQuestion, kCyan});
  ExpectText(terminal, Expected{sysOp + 1, 26, answers.bbs, kGreen});
  EXPECT_EQ(RowText(terminal, sysOp + 2), "");
  ExpectText(terminal, Expected{sysOp + 3, 1, kDonorQuestion, kCyan});
  ExpectText(terminal, Expected{sysOp + 3, 45, answers.donor, kGreen});
  ExpectText(terminal, Expected{sysOp + 4, 1, kCfgWritten, kCyan});
  EXPECT_EQ(RowText(terminal, sysOp + 5), "");
  ExpectText(terminal, Expected{sysOp + 6, 1, "Hit Any Key", kBrightWhite});
}

void ExpectFileIs(const std::string& path, const std::string& fixture) {
  EXPECT_EQ(FileBytes(path), FixtureBytes(fixture)) << path;
}

const Answers kFirstAnswers{"Ada Quill", "The Lantern Board", "Bo Rook"};

// A host tree and the installer on a terminal of its own; the terminal goes first.
struct InstallationOnTerminal : testing::Test {
  // Makes tree/LORD from the fixtures and starts the installer there, up to its menu.
  void StartInHost(bool withHostList) {
    host = MakeHostDirectory(tree, withHostList);
    module = host + "/DUSKFANG";
    StartAtMenu(host);
  }

  void StartAtMenu(const std::string& directory) {
    StartInstaller(terminal, directory);
    ASSERT_TRUE(MenuDrawn(terminal, 1));
  }

  TempTree tree;
  Terminal terminal;
  std::string host;
  std::string module;
};

TEST_F(InstallationOnTerminal, InstallsThenUninstallsFromTheModuleDirectory) {
  ASSERT_NO_FATAL_FAILURE(StartInHost(true));
  const std::string answer = DosPathOf(host);
  StartInstallation(terminal, answer);
  ASSERT_TRUE(Prompted(terminal, kSysOpQuestion));
  ExpectIntroductionAndQuestion(terminal, answer);
  AnswerQuestions(terminal, kFirstAnswers);

  ASSERT_TRUE(PausedAfter(terminal, kCfgWritten));
  ExpectQuestionsAndFirstPause(terminal, kFirstAnswers);
  ExpectFileIs(module + "/DUSKFANG.CFG", "after_install/DUSKFANG.CFG");
  ExpectFileIs(host + "/3RDPARTY.DAT", "host/3RDPARTY.DAT");
  Type(terminal, " ");

  ASSERT_TRUE(PausedAfter(terminal, kUnzipping));
  const int done = RowWith(terminal, "ALL DONE!!...");
  ASSERT_GT(done, 0);
  ExpectText(terminal, Expected{done, 1, "             ALL DONE!!...", kCyan});
  EXPECT_EQ(RowText(terminal, done + 1), "");
  ExpectText(terminal, Expected{done + 2, 1, kUnzipping, kCyan});
  ExpectFileIs(host + "/3RDPARTY.DAT", "after_install/3RDPARTY.DAT");
  EXPECT_EQ(NamesIn(host), (std::set<std::string>{"3RDPARTY.DAT", "DUSKFANG"}));
  EXPECT_EQ(NamesIn(module),
            (std::set<std::string>{"DUSKFANG.CFG", "DUSKINST.EXE", "DUSKZIP.EXE", "UNZIPPED.TXT"}));
  ExpectFileIs(module + "/DUSKZIP.EXE", "host/DUSKZIP.EXE");
  ExpectFileIs(module + "/DUSKINST.EXE", "host/DUSKINST.EXE");
  ExpectFileIs(module + "/UNZIPPED.TXT", "after_install/UNZIPPED.TXT");
  Type(terminal, " ");

  ASSERT_TRUE(MenuDrawn(terminal, 2));
  Type(terminal, "3");
  ASSERT_TRUE(PausedAfter(terminal, kRemovalNotice));
  EXPECT_EQ(RowText(terminal, 1), "");
  ExpectText(terminal, Expected{2, 1, kRemovalNotice, kCyan});
  EXPECT_EQ(RowText(terminal, 3), "");
  EXPECT_EQ(RowText(terminal, 4), "");
  ExpectText(terminal, Expected{5, 1, "Hit Any Key", kBrightWhite});
  ExpectFileIs(host + "/3RDPARTY.DAT", "after_uninstall/3RDPARTY.DAT");
  EXPECT_EQ(NamesIn(host), (std::set<std::string>{"3RDPARTY.DAT", "DUSKFANG"}));
  ExpectFileIs(module + "/DUSKFANG.CFG", "after_install/DUSKFANG.CFG");
  Type(terminal, " ");

  QuitAtTheMenu(terminal, 3);
  EXPECT_EQ(terminal.standardOutput, "");
  ExpectTerminalHandedBack(terminal);
}

TEST_F(InstallationOnTerminal, SecondInstallationReusesTheModuleDirectoryAndAddsASecondEntry) {
  ASSERT_NO_FATAL_FAILURE(StartInHost(true));
  const std::string answer = DosPathOf(host);
  StartInstallation(terminal, answer);
  AnswerQuestions(terminal, kFirstAnswers);
  FinishInstallation(terminal, 2);

  StartInstallation(terminal, answer);
  ASSERT_TRUE(Prompted(terminal, kSysOpQuestion));
  ExpectText(terminal, Expected{10, 1, "ERROR CREATING DUSKFANG", kCyan});
  ExpectText(terminal, Expected{11, 1, "ERROR Fixed...", kCyan});
  AnswerQuestions(terminal, Answers{"Cy Vance", "The Night Owl", ""});
  FinishInstallation(terminal, 3);

  ExpectFileIs(host + "/3RDPARTY.DAT", "after_second_install/3RDPARTY.DAT");
  ExpectFileIs(module + "/DUSKFANG.CFG", "after_second_install/DUSKFANG.CFG");
  EXPECT_EQ(NamesIn(host), (std::set<std::string>{"3RDPARTY.DAT", "DUSKFANG"}));
  EXPECT_EQ(NamesIn(module),
            (std::set<std::string>{"DUSKFANG.CFG", "DUSKINST.EXE", "DUSKZIP.EXE", "UNZIPPED.TXT"}));
  Type(terminal, "q");
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 0);
  ExpectTerminalHandedBack(terminal);
}

// Typed in UTF-8, shown as typed, stored as the PC code page bytes (é 82h, ú A3h, ñ A4h); an e
// followed by a combining acute is stored as é too.
TEST_F(InstallationOnTerminal, AccentedAnswerIsShownAsTypedAndStoredInThePcCodePage) {
  ASSERT_NO_FATAL_FAILURE(StartInHost(true));
  StartInstallation(terminal, DosPathOf(host));
  AnswerQuestions(terminal, Answers{"Jos\u00e9 N\u00fa\u00f1ez", "Cafe\u0301", ""});
  ASSERT_TRUE(PausedAfter(terminal, kCfgWritten));
  const int sysOp = RowWith(terminal, kSysOpQuestion);
  EXPECT_EQ(RowText(terminal, sysOp), kSysOpQuestion + "Jos\u00e9 N\u00fa\u00f1ez");
  EXPECT_EQ(CellAt(terminal, sysOp, 37).foreground, kGreen);
  EXPECT_EQ(FileBytes(host + "/DUSKFANG/DUSKFANG.CFG"),
            "SYSOPNAME Jos\x82 N\xa3\xa4"
            "ez\r\nBBSNAME Caf\x82\r\n");
  FinishInstallation(terminal, 2);
  Type(terminal, "q");
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 0);
}

TEST_F(InstallationOnTerminal, InvalidDirectoryEndsInGreenWithNothingCreated) {
  host = MakeHostDirectory(tree, true);
  const std::set<std::string> before = NamesIn(host);
  ASSERT_NO_FATAL_FAILURE(StartAtMenu(tree.root));
  const std::string answer = DosPathOf(tree.root + "/NOWHERE");
  StartInstallation(terminal, answer);
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 0);
  ExpectIntroductionAndQuestion(terminal, answer);
  ExpectText(terminal, Expected{10, 1, "INVALID DIRECTORY", kGreen});
  ExpectText(terminal, Expected{11, 1, "Run Config Again...", kGreen});
  EXPECT_EQ(CursorPosition(terminal).row, 12);
  EXPECT_EQ(CursorPosition(terminal).column, 1);
  EXPECT_EQ(NamesIn(tree.root), (std::set<std::string>{"LORD"}));
  EXPECT_EQ(NamesIn(host), before);
  EXPECT_EQ(terminal.standardOutput, "");
  ExpectTerminalHandedBack(terminal);
}

TEST_F(InstallationOnTerminal, MissingHostListStopsWithARunErrorAfterTheConfiguration) {
  ASSERT_NO_FATAL_FAILURE(StartInHost(false));
  StartInstallation(terminal, DosPathOf(host));
  AnswerQuestions(terminal, kFirstAnswers);
  ASSERT_TRUE(PausedAfter(terminal, kCfgWritten));
  Type(terminal, " ");
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 2);
  EXPECT_TRUE(IsRunErrorReport(terminal.standardOutput, 2, "0004:0001")) << terminal.standardOutput;
  EXPECT_EQ(RowWith(terminal, "Runtime error"), 0) << "the report belongs on standard output";
  ExpectFileIs(module + "/DUSKFANG.CFG", "after_install/DUSKFANG.CFG");
  EXPECT_EQ(NamesIn(host), (std::set<std::string>{"DUSKFANG"}));
  EXPECT_EQ(NamesIn(module),
            (std::set<std::string>{"DUSKFANG.CFG", "DUSKINST.EXE", "DUSKZIP.EXE"}));
  ExpectTerminalHandedBack(terminal);
}

// An archive that prints several lines on the console while it unpacks, as the real one does.
const std::string kArchiveLines[] = {"Unpacking DUSKFANG.EXE", "Unpacking DUSKFANG.DOC",
                                     "Unpacking DUSKFANG.DAT", "Unpacking READ.ME",
                                     "All files unpacked."};

void MakeArchiveTalk(const TempTree& tree) {
  std::string script = "#!/bin/sh\n";
  for (const std::string& line : kArchiveLines) script += "echo '" + line + "' >/dev/tty\n";
  tree.WriteFile("LORD/DUSKZIP.EXE", script);
}

struct Screen {
  std::vector<std::string> rows;  // the terminal's rows, top first
  ScreenPosition cursor;
  std::string metaAroundArchive;  // xterm's Meta mode sequences before and after the archive ran
};

// The Meta mode sequences on both sides of the archive's first line, in the order sent.
std::string MetaModeAround(const std::string& bytes, const std::string& line) {
  const std::regex meta("\x1b\\[\\?1036[hrs]");
  const size_t archive = bytes.find(line);
  std::string seen;
  for (auto match = std::sregex_iterator(bytes.begin(), bytes.end(), meta);
       match != std::sregex_iterator(); ++match) {
    if (!seen.empty() && static_cast<size_t>(match->position()) > archive &&
        seen.find('|') == std::string::npos)
      seen += '|';
    seen += match->str().back();
  }
  return seen;
}

// A whole installation with the talking archive on a terminal of `rows` rows, up to the pause
// after the archive.
Screen InstallUpToTheLastPause(int rows) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, true);
  MakeArchiveTalk(tree);
  Terminal terminal;
  terminal.rows = rows;
  StartInstaller(terminal, host);
  EXPECT_TRUE(MenuDrawn(terminal, 1));
  StartInstallation(terminal, DosPathOf(host));
  AnswerQuestions(terminal, kFirstAnswers);
  EXPECT_TRUE(PausedAfter(terminal, kCfgWritten));
  Type(terminal, " ");
  EXPECT_TRUE(PausedAfter(terminal, kArchiveLines[4]));
  Screen screen{
      {}, CursorPosition(terminal), MetaModeAround(terminal.screenBytes, kArchiveLines[0])};
  // The tree's own name differs from run to run; the rows are compared without it.
  for (int row = 1; row <= rows; ++row) {
    std::string text = RowText(terminal, row);
    const size_t at = text.find(DosPathOf(host));
    if (at != std::string::npos) text.replace(at, DosPathOf(host).size(), "HOST");
    screen.rows.push_back(text);
  }
  Type(terminal, " ");
  QuitAtTheMenu(terminal, 2);
  ExpectTerminalHandedBack(terminal);
  return screen;
}

// On 25 rows, as on the PC: the archive's lines between "UnZipping Files..." and the pause.
void ExpectArchiveBetweenTheInstallersLines(const Screen& screen) {
  const int pause = screen.cursor.row - 1;  // 1-based row of "Hit Any Key"
  ASSERT_GE(pause, 8);
  EXPECT_EQ(screen.rows[pause - 1], "Hit Any Key");
  EXPECT_EQ(screen.rows[pause - 2], "");
  for (int line = 0; line < 5; ++line)
    EXPECT_EQ(screen.rows[pause - 7 + line], kArchiveLines[line]) << "line " << line;
  EXPECT_EQ(screen.rows[pause - 8], kUnzipping);
  EXPECT_EQ(screen.cursor.column, 1);
}

TEST(InstallationOnTerminalSizes, TheArchivesOutputShowsBetweenTheInstallersLines) {
  const Screen screen = InstallUpToTheLastPause(25);
  ExpectArchiveBetweenTheInstallersLines(screen);
  // Meta mode saved and set at the start, and kept while the archive runs: it runs on a terminal
  // of its own, the keys passed on to it by the installer.
  EXPECT_EQ(screen.metaAroundArchive, "sh");
}

// A terminal that has not answered the cursor query asked at the start is not asked again after
// the archive (no second wait); the report coming only at the pause that follows the archive (a
// slow link) is an answer, not the key the pause waits for.
TEST(InstallationOnTerminalSizes, CursorReportsThatComeLateAreNoKeysAtThePause) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, true);
  MakeArchiveTalk(tree);
  Terminal terminal;
  terminal.holdAnswers = true;
  StartInstaller(terminal, host);
  ASSERT_TRUE(MenuDrawn(terminal, 1));
  StartInstallation(terminal, DosPathOf(host));
  AnswerQuestions(terminal, kFirstAnswers);
  ASSERT_TRUE(PausedAfter(terminal, kCfgWritten));
  Type(terminal, " ");
  ASSERT_TRUE(PausedAfter(terminal, kArchiveLines[4]));
  const std::string reports = terminal.heldAnswers;
  ASSERT_EQ(TimesWritten(terminal, "\x1b[6n"), 1);
  Type(terminal, reports);
  Type(terminal, "q");  // the key the pause takes
  QuitAtTheMenu(terminal, 2);
  EXPECT_EQ(TimesWritten(terminal, kMenuTitle), 2) << "a report read as keys at the pause";
}

// A taller terminal shows the 25 screen rows at its top, the archive's lines inside them.
TEST(InstallationOnTerminalSizes, ATallerTerminalShowsTheScreenInItsTopRows) {
  const Screen pc = InstallUpToTheLastPause(25);
  const Screen tall = InstallUpToTheLastPause(30);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(tall.rows[row], pc.rows[row]) << "row " << row + 1;
  for (int row = 25; row < 30; ++row) EXPECT_EQ(tall.rows[row], "") << "row " << row + 1;
  EXPECT_EQ(tall.cursor.row, pc.cursor.row);
  EXPECT_EQ(tall.cursor.column, pc.cursor.column);
}

// 80x24 shows the 24 screen rows around the cursor: nothing overwritten, the line being written
// visible.
TEST(InstallationOnTerminalSizes, A24RowTerminalShowsTheRowsAroundTheCursor) {
  const Screen pc = InstallUpToTheLastPause(25);
  const Screen shorter = InstallUpToTheLastPause(24);
  const int hidden = pc.cursor.row > 24 ? pc.cursor.row - 24 : 0;
  for (int row = 0; row < 24; ++row)
    EXPECT_EQ(shorter.rows[row], pc.rows[row + hidden]) << "row " << row + 1;
  EXPECT_EQ(shorter.cursor.row, pc.cursor.row - hidden);
  EXPECT_EQ(shorter.cursor.column, pc.cursor.column);
}

// Every cell of the screen has the PC's black background under it on every terminal, also after
// the archive ran, whatever the terminal's own background: it is never asked, since multiplexers
// do not pass the question on (and urxvt never answers it).
TEST(InstallationOnTerminalSizes, EveryTerminalGetsThePcsBlackUnderTheScreen) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, true);
  MakeArchiveTalk(tree);
  Terminal terminal;
  StartInstaller(terminal, host);
  ASSERT_TRUE(MenuDrawn(terminal, 1));
  ExpectMenuScreen(terminal);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; column += 79)
      EXPECT_EQ(CellAt(terminal, row, column).background, 0) << row << "," << column;
  StartInstallation(terminal, DosPathOf(host));
  AnswerQuestions(terminal, kFirstAnswers);
  ASSERT_TRUE(PausedAfter(terminal, kCfgWritten));
  Type(terminal, " ");
  ASSERT_TRUE(PausedAfter(terminal, kArchiveLines[4]));
  const int pause = CursorPosition(terminal).row - 1;
  ExpectText(terminal, Expected{pause, 1, "Hit Any Key", kBrightWhite});
  for (int column = 1; column <= 80; ++column)
    EXPECT_EQ(CellAt(terminal, pause, column).background, 0) << column;
  Type(terminal, " ");
  ASSERT_TRUE(MenuDrawn(terminal, 2));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(CellAt(terminal, row, 40).background, 0) << row;
  Type(terminal, "q");
  ASSERT_TRUE(WaitForEnd(terminal));
  ExpectTerminalHandedBack(terminal);
  EXPECT_EQ(terminal.screenBytes.find("\x1b]11;?"), std::string::npos) << "background asked";
}

// A terminal that cannot place its cursor (TERM=dumb): one line on standard error, status 1, the
// terminal untouched.
TEST(InstallationOnTerminalSizes, ADumbTerminalIsRefusedBeforeTheScreenIsTouched) {
  TempTree tree;
  Terminal terminal;
  terminal.term = "dumb";
  StartInstaller(terminal, tree.root);
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 1);
  EXPECT_EQ(terminal.screenBytes, "");
  EXPECT_NE(terminal.standardError.find("TERM=dumb"), std::string::npos) << terminal.standardError;
  EXPECT_EQ(terminal.standardError.find('\n'), terminal.standardError.size() - 1)
      << terminal.standardError;
  EXPECT_TRUE(SameSettings(TerminalSettings(terminal), terminal.settingsBefore));
}

// A terminal in an 8-bit locale (ISO 8859-1, made here with localedef): what is typed in it
// reaches the configuration file as code page 437 and is echoed as the terminal's characters.
TEST(InstallationOnTerminalSizes, AnEightBitTerminalTypesAndShowsItsCharacters) {
  TempTree tree;
  const std::string host = MakeHostDirectory(tree, true);
  const std::string locales = tree.Path("locales");
  tree.MakeDirectory("locales");
  std::system(("localedef -i de_DE -f ISO-8859-1 " + locales + "/de_DE.ISO-8859-1 >/dev/null 2>&1")
                  .c_str());
  ASSERT_TRUE(std::filesystem::exists(locales + "/de_DE.ISO-8859-1")) << "localedef failed";
  Terminal terminal;
  terminal.utf8 = false;
  StartInstaller(terminal, host, [&] {
    setenv("LOCPATH", locales.c_str(), 1);
    setenv("LC_ALL", "de_DE.ISO-8859-1", 1);
  });
  ASSERT_TRUE(MenuDrawn(terminal, 1));
  StartInstallation(terminal, DosPathOf(host));
  AnswerQuestions(terminal, Answers{"J\xf6rg M\xfcller", "Caf\xe9", "A"});
  ASSERT_TRUE(PausedAfter(terminal, kCfgWritten));
  EXPECT_EQ(FileBytes(host + "/DUSKFANG/DUSKFANG.CFG"),
            "SYSOPNAME J\x94rg M\x81ller\r\nBBSNAME Caf\x82\r\nDONATE A\r\n");
  // libvterm shows no 8-bit set, so what the terminal is sent is read: ISO 8859-1, no UTF-8.
  EXPECT_NE(terminal.screenBytes.find("J\xf6rg M\xfcller"), std::string::npos);
  EXPECT_NE(terminal.screenBytes.find("Caf\xe9"), std::string::npos);
  EXPECT_EQ(terminal.screenBytes.find("\xc3"), std::string::npos);
}

// Too narrow or too short: one line on standard error, status 1, the terminal untouched.
TEST(InstallationOnTerminalSizes, ATooSmallTerminalIsRefusedBeforeTheScreenIsTouched) {
  struct Size {
    int rows, columns;
    bool refused;
  };
  for (const Size size :
       {Size{25, 79, true}, Size{9, 80, true}, Size{10, 80, false}, Size{40, 132, false}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    TempTree tree;
    Terminal terminal;
    terminal.rows = size.rows;
    terminal.columns = size.columns;
    StartInstaller(terminal, tree.root);
    if (size.refused) {
      ASSERT_TRUE(WaitForEnd(terminal));
      EXPECT_EQ(terminal.exitStatus, 1);
      EXPECT_EQ(terminal.screenBytes, "");
      EXPECT_EQ(terminal.standardError.find('\n'), terminal.standardError.size() - 1)
          << terminal.standardError;
      EXPECT_TRUE(SameSettings(TerminalSettings(terminal), terminal.settingsBefore));
      continue;
    }
    ASSERT_TRUE(WaitUntil(terminal, [&] { return RowWith(terminal, "Get Outta' Here") > 0; }));
    Type(terminal, "q");
    ASSERT_TRUE(WaitForEnd(terminal));
    EXPECT_EQ(terminal.exitStatus, 0);
    ExpectTerminalHandedBack(terminal);
  }
}

}  // namespace
