/*
 * Holds the texts the tests wait for, checks the rendered screen against them, and drives the
 * program from the menu to a known point by keys. The waits look at text and cursor position
 * together, since text alone can be on the screen before the program is ready for a key. The
 * driving functions alternate such a wait with typing, so each key goes to the question it
 * answers. Rows and columns count from 1.
 */
#include "e2e/screen_checks.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "support/temp_tree.h"

// MenuDrawn counts the drawings by this text, so it has to be written exactly once per drawing.
// Like the strings below it is set up at run time, so static initialisers in other files must not
// read it.
const std::string kMenuTitle = "DUSKFANG v1.01 INSTALL";
const std::string kHostQuestion = "Please Enter Your LORD Directory (C:\\BBS\\LORD) : ";
const std::string kSysOpQuestion = "Enter SysOp Name (First & Last): ";
const std::string kBbsQuestion = "Enter BBS Name         : ";
const std::string kDonorQuestion = "Enter Name Of Donating User (First & Last): ";
const std::string kCfgWritten = "      CFG file is written.  Now editing 3RDPARTY.DAT";
const std::string kUnzipping = "UnZipping Files...";
const std::string kRemovalNotice =
    "This will remove all traces of DuskFang from your 3RDPARTY.DAT!";
const std::string kReplaceQuestion = " exists. Replace it? (Y)es, (N)o, (A)ll: ";

void ExpectText(const Terminal& terminal, const Expected& expected) {
  for (size_t i = 0; i < expected.text.size(); ++i) {
    int column = expected.column + static_cast<int>(i);
    SCOPED_TRACE("row " + std::to_string(expected.row) + " column " + std::to_string(column));
    ScreenCell cell = CellAt(terminal, expected.row, column);
    // Each byte is compared with one cell; going through unsigned char keeps bytes above 127 from
    // becoming huge values by sign extension.
    EXPECT_EQ(cell.character, static_cast<char32_t>(static_cast<unsigned char>(expected.text[i])));
    if (expected.text[i] != ' ') {
      EXPECT_EQ(cell.foreground, expected.colour);
    }
  }
}

namespace {

void ExpectMenuCells(const Terminal& terminal) {
  const std::string indent(28, ' ');
  // The rows not listed are empty strings, so the loop also requires everything below row 9 to be
  // blank.
  const std::string rows[kScreenRows] = {
      indent + " " + kMenuTitle,
      indent + " " + std::string(23, '-'),
      "",
      "",
      "",
      indent + "1. New Installation",
      indent + "3. Uninstall",
      "",
      indent + "Q. Get Outta' Here...",
  };
  for (int row = 1; row <= kScreenRows; ++row)
    EXPECT_EQ(RowText(terminal, row), rows[row - 1]) << "row " << row;
  const Expected texts[] = {
      {1, 30, kMenuTitle, kGreen}, {2, 30, std::string(23, '-'), kGreen},
      {6, 29, "1.", kBrightWhite}, {6, 32, "New Installation", kCyan},
      {7, 29, "3.", kBrightWhite}, {7, 32, "Uninstall", kCyan},
      {9, 29, "Q.", kGreen},       {9, 32, "Get Outta' Here...", kCyan},
  };
  for (const Expected& expected : texts) ExpectText(terminal, expected);
}

}  // namespace

void ExpectMenuScreen(const Terminal& terminal) {
  ExpectMenuCells(terminal);
  EXPECT_EQ(CursorPosition(terminal).row, 9);
  EXPECT_EQ(CursorPosition(terminal).column, 50);
}

void ExpectMenuLeftAtEnd(const Terminal& terminal) {
  ExpectMenuCells(terminal);
  EXPECT_EQ(CursorPosition(terminal).row, 10);
  EXPECT_EQ(CursorPosition(terminal).column, 1);
}

// The title is written before the last row, so its count alone would be met too early. Column 50
// follows from 28 blanks and the 21 characters of the Q line. More drawings than `draws` also
// pass.
bool MenuDrawn(Terminal& terminal, int draws) {
  return WaitUntil(terminal, [&] {
    ScreenPosition cursor = CursorPosition(terminal);
    return TimesWritten(terminal, kMenuTitle) >= draws &&
           RowText(terminal, 9).ends_with("Get Outta' Here...") && cursor.row == 9 &&
           cursor.column == 50;
  });
}

void QuitAtTheMenu(Terminal& terminal, int draws) {
  ASSERT_TRUE(MenuDrawn(terminal, draws));
  Type(terminal, "q");
  ASSERT_TRUE(WaitForEnd(terminal));
  EXPECT_EQ(terminal.exitStatus, 0);
}

bool Prompted(Terminal& terminal, const std::string& prompt) {
  // The row is compared without the prompt's trailing blanks, but the cursor column counts them:
  // kHostQuestion has 49 characters, so the cursor must be in column 50.
  const std::string shown = prompt.substr(0, prompt.find_last_not_of(' ') + 1);
  return WaitUntil(terminal, [&] {
    ScreenPosition cursor = CursorPosition(terminal);
    return RowText(terminal, cursor.row) == shown &&
           cursor.column == static_cast<int>(prompt.size()) + 1;
  });
}

bool PausedAfter(Terminal& terminal, const std::string& earlier) {
  return WaitUntil(terminal, [&] {
    ScreenPosition cursor = CursorPosition(terminal);
    // With the cursor in row 1 there is no row above it to read.
    if (cursor.column != 1 || cursor.row < 2) return false;
    if (RowText(terminal, cursor.row - 1) != "Hit Any Key") return false;
    int earlierRow = RowWith(terminal, earlier);
    return earlierRow > 0 && earlierRow < cursor.row - 1;
  });
}

void InstallUpToTheConfiguration(Terminal& terminal, const std::string& typedHost,
                                 const InstallationAnswers& answers) {
  // A failed wait is recorded but does not stop the typing, unlike in InstallUpToTheArchive.
  EXPECT_TRUE(MenuDrawn(terminal, 1));
  Type(terminal, "1");
  EXPECT_TRUE(Prompted(terminal, kHostQuestion));
  Type(terminal, typedHost + "\r");
  const std::pair<const std::string&, const char*> asked[] = {{kSysOpQuestion, answers.sysOp},
                                                              {kBbsQuestion, answers.bbs},
                                                              {kDonorQuestion, answers.donor}};
  for (const auto& [question, answer] : asked) {
    EXPECT_TRUE(Prompted(terminal, question));
    Type(terminal, std::string(answer) + "\r");
  }
  EXPECT_TRUE(PausedAfter(terminal, kCfgWritten));
}

void InstallUpToTheArchive(Terminal& terminal, const std::string& host, int menuDraws) {
  ASSERT_TRUE(MenuDrawn(terminal, menuDraws));
  Type(terminal, "1");
  ASSERT_TRUE(Prompted(terminal, kHostQuestion));
  Type(terminal, DosPathOf(host) + "\r");
  for (const std::string& question : {kSysOpQuestion, kBbsQuestion, kDonorQuestion}) {
    ASSERT_TRUE(Prompted(terminal, question));
    Type(terminal, "Ada\r");
  }
  ASSERT_TRUE(PausedAfter(terminal, kCfgWritten));
  // This key ends the pause; nothing is waited for afterwards, so the caller has to wait for what
  // it needs next.
  Type(terminal, " ");
}
