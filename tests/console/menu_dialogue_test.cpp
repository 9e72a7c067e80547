// The main menu through whole dialogues: its screen cell by cell, the keys that end it, redraw
// it or start a job.
#include <gtest/gtest.h>

#include <string>

#include "main/menu.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "support/dialogue_run.h"

namespace {

// Each test feeds a scripted run of keys to the whole program start and judges what is left when
// it ends: exit status, number of screen clears and the final screen. The start-up clears once and
// each drawing of the menu once more, so the clear count tells how many times a key caused a
// redraw. The screen check compares glyph and colour of every cell, blanks included, and then the
// cursor.
constexpr uint8_t kGreen = 0x02;
constexpr uint8_t kCyan = 0x03;
constexpr uint8_t kWhite = 0x0F;

// The program start without its end: the dialogue runner ends with status 0 after it.
void StartUp() {
  TakeOverErrorHandling();
  ConsoleInit();
  ClearScreen();
  SetTextColour(3);
  MainMenu();
}

DialogueResult RunMenu(const KeyScript& keys) {
  return RunDialogue(".", keys, StartUp);
}

// Holds only a pointer, so the string behind it must outlive the ExpectRow call; a temporary built
// in the call's own arguments does.
struct Piece {
  const char* text;
  uint8_t attribute;
};

// Expected rows of the waiting menu: pieces from column 1, the rest blank in colour 3.
void ExpectRow(const TextScreen& screen, int row, std::initializer_list<Piece> pieces) {
  int column = 0;
  for (const Piece& piece : pieces)
    for (const char* c = piece.text; *c != '\0'; ++c, ++column) {
      // EXPECT rather than ASSERT, so one run reports every wrong cell of the row.
      EXPECT_EQ(screen.cells[row][column].glyph, static_cast<uint8_t>(*c))
          << "row " << row + 1 << " column " << column + 1;
      EXPECT_EQ(screen.cells[row][column].attribute, piece.attribute)
          << "row " << row + 1 << " column " << column + 1;
    }
  // Goes on from the column where the pieces ended; with no pieces it checks the whole row as
  // blank.
  for (; column < kScreenColumns; ++column) {
    EXPECT_EQ(screen.cells[row][column].glyph, ' ')
        << "row " << row + 1 << " column " << column + 1;
    EXPECT_EQ(screen.cells[row][column].attribute, kCyan)
        << "row " << row + 1 << " column " << column + 1;
  }
}

void ExpectMenuScreen(const TextScreen& screen) {
  const std::string indent(29, ' ');
  const std::string choice(28, ' ');
  ExpectRow(screen, 0, {{indent.c_str(), kCyan}, {"DUSKFANG v1.01 INSTALL", kGreen}});
  // The indent is green here but cyan in the row above: blanks carry the colour set when they were
  // written.
  ExpectRow(screen, 1, {{indent.c_str(), kGreen}, {"-----------------------", kGreen}});
  for (int row : {2, 3, 4, 7}) ExpectRow(screen, row, {});
  ExpectRow(screen, 5, {{(choice + "1. ").c_str(), kWhite}, {"New Installation", kCyan}});
  ExpectRow(screen, 6, {{(choice + "3. ").c_str(), kWhite}, {"Uninstall", kCyan}});
  ExpectRow(screen, 8, {{(choice + "Q. ").c_str(), kGreen}, {"Get Outta' Here...", kCyan}});
  for (int row = 9; row < kScreenRows; ++row) ExpectRow(screen, row, {});
  EXPECT_EQ(screen.cursorRow, 8);
  // Counted from 0: 28 blanks, 3 for "Q. " and 18 for the text leave the cursor at 49, so the key
  // typed is not echoed.
  EXPECT_EQ(screen.cursorColumn, 49);
  EXPECT_EQ(screen.attribute, kCyan);
  EXPECT_EQ(screen.bellCount, 0u);
}

TEST(MainMenuTest, QuitKeysLeaveTheMenuOnScreenWithStatus0) {
  for (const char* quit : {"q", "Q"}) {
    const DialogueResult result = RunMenu(Keys(quit));
    EXPECT_EQ(result.exitStatus, 0) << quit;
    EXPECT_EQ(result.screenClears, 2u) << quit;  // start-up and one pass
    ExpectMenuScreen(result.screen);
    EXPECT_EQ(result.standardOutput, "");
  }
}

TEST(MainMenuTest, OtherKeysOnlyRedrawTheMenu) {
  for (const char* other : {"\r", "\x1b", " ", "2", "0", "z", "x"}) {
    // The closing q is needed to end the menu; without it the keys would run dry and the status
    // would not be 0.
    const DialogueResult result = RunMenu(Keys(other) + Keys("q"));
    EXPECT_EQ(result.exitStatus, 0) << testing::PrintToString(std::string(other));
    EXPECT_EQ(result.screenClears, 3u) << testing::PrintToString(std::string(other));
    ExpectMenuScreen(result.screen);
  }
}

struct ExtendedCase {
  const char* name;
  // Read as an ordinary character after the zero: 81 is 'Q' and 113 'q', which quit, while 59 is
  // ';' and 72 'H', which only redraw.
  uint8_t scanCode;
  int exitStatus;
  uint32_t clears;
};

TEST(MainMenuTest, ExtendedKeysAreAZeroAndThenTheirScanCode) {
  const ExtendedCase cases[] = {
      {"Page Down is Q", 81, 0, 3},  // start-up, pass, redraw after the zero, then Q
      {"Alt+F10 is q", 113, 0, 3},
      {"F1 draws twice then waits", 59, kKeysRanDryStatus, 4},
      {"Up draws twice then waits", 72, kKeysRanDryStatus, 4},
  };
  for (const ExtendedCase& c : cases) {
    const DialogueResult result = RunMenu(ExtendedKey(c.scanCode));
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.name;
    EXPECT_EQ(result.screenClears, c.clears) << c.name;
    ExpectMenuScreen(result.screen);
  }
}

TEST(MainMenuTest, AltNStartsANewInstallation) {
  // Scan code 49 is the character '1', the menu's choice for a new installation.
  const DialogueResult result = RunMenu(ExtendedKey(49));
  EXPECT_EQ(result.exitStatus, kKeysRanDryStatus);  // at the installation's first question
  // Start-up, first pass, the redraw after the zero, and one more once '1' is taken.
  EXPECT_EQ(result.screenClears, 4u);
  EXPECT_EQ(RowText(result.screen, 1),
            "      This is the program that will create your CFG file for DUSKFANG.EXE");
}

TEST(MainMenuTest, CtrlBreakAtTheMenuEndsWith255) {
  const DialogueResult result = RunMenu(CtrlBreak());
  EXPECT_EQ(result.exitStatus, 255);
  // The ^C lands at column 49, where the menu was waiting, and the cursor then moves to the start
  // of the next row.
  EXPECT_EQ(RowText(result.screen, 8), "                            Q. Get Outta' Here...^C");
  EXPECT_EQ(result.screen.cursorRow, 9);
  EXPECT_EQ(result.screen.cursorColumn, 0);
}

}  // namespace
