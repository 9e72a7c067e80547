// The terminal console as a real terminal emulator (libvterm) shows it: text, wrapping,
// scrolling, colours and code page 437 glyphs, and the keys it reads from terminal bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "console/emulated_terminal.h"
#include "platform/console.h"
#include "platform/posix/console_handover.h"
#include "platform/posix/console_program_output.h"

namespace {

// These are ANSI palette numbers, not the PC's. Cyan is 3 for SetTextColour but 6 here, while
// green and bright white have the same number in both.
constexpr int kAnsiGreen = 2;
constexpr int kAnsiCyan = 6;
constexpr int kAnsiBrightWhite = 15;

class TerminalConsoleTest : public testing::Test {
 protected:
  // The emulated terminal has to exist before ConsoleInit takes over a terminal. Clearing and
  // choosing colour 3 give each test an empty screen with the cursor at row 0, column 0.
  void SetUp() override {
    StartEmulatedTerminal();
    ConsoleInit();
    ClearScreen();
    SetTextColour(3);
  }
};

void ExpectCursor(int row, int column) {
  int shownRow, shownColumn;
  EmulatedCursor(&shownRow, &shownColumn);
  EXPECT_EQ(shownRow, row);
  EXPECT_EQ(shownColumn, column);
}

TEST_F(TerminalConsoleTest, ControlBytesActAsOnThePc) {
  // After "abc" the cursor is at column 3. Two backspaces bring it to 1 without erasing, Z
  // replaces b, the carriage return goes to 0 and Q replaces a, which leaves "QZc" and column 1.
  WriteText(TextOf("abc\b\bZ\rQ"));
  EXPECT_EQ(EmulatedRowText(0), "QZc");
  ExpectCursor(0, 1);
  // The line feed keeps column 1 and the bell moves nothing, so x lands in the second column of
  // the next row.
  WriteText(TextOf("\n\x07x"));
  EXPECT_EQ(EmulatedRowText(1), " x");
  ExpectCursor(1, 2);
}

TEST_F(TerminalConsoleTest, LongTextWrapsToTheNextRow) {
  // The temporary string lives until the end of the full expression, so the pointer in the Text
  // stays valid for the whole call.
  WriteText(Text{std::string(85, 'x').c_str(), 85});
  EXPECT_EQ(EmulatedRowText(0), std::string(80, 'x'));
  EXPECT_EQ(EmulatedRowText(1), std::string(5, 'x'));
  ExpectCursor(1, 5);
}

TEST_F(TerminalConsoleTest, WritingBelowTheLastRowScrollsTheScreen) {
  for (int line = 0; line < 30; ++line) {
    const std::string text = "line " + std::to_string(line);
    WriteLine(Text{text.c_str(), static_cast<uint16_t>(text.size())});
  }
  for (int row = 0; row < 24; ++row)
    EXPECT_EQ(EmulatedRowText(row), "line " + std::to_string(row + 6));
  EXPECT_EQ(EmulatedRowText(24), "");
  ExpectCursor(24, 0);
  // The wrap must happen at once, not when the next character comes, as many terminals do it. So
  // the full row has already moved up to 23 and the cursor stands on a blank row 24.
  WriteText(Text{std::string(80, 'y').c_str(), 80});  // the last cell wraps off the screen
  EXPECT_EQ(EmulatedRowText(23), std::string(80, 'y'));
  EXPECT_EQ(EmulatedRowText(22), "line 29");
  ExpectCursor(24, 0);
}

TEST_F(TerminalConsoleTest, ColoursSetTheForegroundOnly) {
  SetTextColour(2);
  WriteText(TextOf("g"));
  SetTextColour(15);
  WriteText(TextOf("w"));
  SetTextColour(3);
  WriteText(TextOf("c"));
  const int expected[] = {kAnsiGreen, kAnsiBrightWhite, kAnsiCyan};
  for (int column = 0; column < 3; ++column) {
    EXPECT_EQ(EmulatedCellAt(0, column).foreground, expected[column]) << column;
    EXPECT_EQ(EmulatedCellAt(0, column).background, 0) << column;
  }
}

// The colour of each visible character as the Linux console shows it: SGR 90-97 are bold with
// 30-37 there, and bold lasts until SGR 0 or 22, so bright is bold plus the normal colour.
std::vector<int> LinuxConsoleColours(const std::string& bytes) {
  // The scan starts from the console's defaults, grey 7 without bold, and carries both values
  // across the whole output, since an earlier sequence affects all later characters.
  int colour = 7;
  bool bold = false;
  std::vector<int> shown;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      if (bytes[i] > ' ' && bytes[i] < 0x7f) shown.push_back(colour + (bold ? 8 : 0));
      continue;
    }
    // An escape without '[' is taken as two bytes: this step skips the second, and the loop's own
    // step moves on.
    if (i + 1 == bytes.size() || bytes[i + 1] != '[') {
      ++i;  // ESC 7, ESC 8 and the like
      continue;
    }
    // A control sequence runs up to its final byte, 0x40 to 0x7e. Only those ending in 'm' change
    // colours; the others, such as cursor moves, are skipped whole.
    size_t end = i + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
    if (end < bytes.size() && bytes[end] == 'm') {
      std::stringstream parameters(bytes.substr(i + 2, end - i - 2));
      std::string parameter;
      while (std::getline(parameters, parameter, ';')) {
        const int value = parameter.empty() ? 0 : std::stoi(parameter);
        if (value == 0) colour = 7;
        if (value == 0 || value == 22) bold = false;
        if (value == 1) bold = true;
        // Bold is left alone here, which is the point of the model: after SGR 97, a lone 36 gives
        // 6 + 8 = 14, bright cyan, instead of 6.
        if (value >= 30 && value <= 37) colour = value - 30;
        if (value == 39) colour = 7;
        if (value >= 90 && value <= 97) colour = value - 90, bold = true;
      }
    }
    // Leaves `i` on the final byte, which the loop then steps over; an unfinished sequence ends
    // the scan.
    i = end;
  }
  return shown;
}

TEST_F(TerminalConsoleTest, ColoursShowRightOnTheLinuxConsoleToo) {
  // Normal colours follow bright ones twice, so bold left over from colour 15 would show as 14 or
  // 10 instead of 6 or 2.
  const struct {
    uint8_t colour;
    int shown;
  } writes[] = {{3, kAnsiCyan},  {15, kAnsiBrightWhite}, {3, kAnsiCyan},
                {2, kAnsiGreen}, {15, kAnsiBrightWhite}, {2, kAnsiGreen}};
  // Characters already in the output are counted first, so that the comparison below covers just
  // the six written here.
  const size_t before = LinuxConsoleColours(EmulatedOutput()).size();
  std::vector<int> expected;
  for (const auto& write : writes) {
    SetTextColour(write.colour);
    WriteText(TextOf("x"));
    expected.push_back(write.shown);
  }
  const std::vector<int> shown = LinuxConsoleColours(EmulatedOutput());
  EXPECT_EQ(std::vector<int>(shown.begin() + static_cast<long>(before), shown.end()), expected);
}

TEST_F(TerminalConsoleTest, GlyphsShowAsTheirUnicodeCharacters) {
  // Bytes 0x01 and 0x7f are control codes to a terminal but have glyphs on the PC, so they must
  // arrive as ☺ and ⌂.
  WriteText(TextOf("\xb0\x82\x01\xdb\x7f"));
  EXPECT_EQ(EmulatedRowText(0), "░é☺█⌂");
}

TEST_F(TerminalConsoleTest, TerminalBytesBecomeKeys) {
  TypeOnEmulatedTerminal(
      "\x1bOP\x1b[6~"
      "a\xc3\xa9\x7f\x1b");
  // F1 and Page Down become a zero and their scan code, the two UTF-8 bytes of é become the single
  // code page byte 0x82, DEL becomes backspace 8, and an escape with nothing after it stays 27.
  const uint8_t expected[] = {0, 59, 0, 81, 'a', 0x82, 8, 27};
  for (uint8_t key : expected) EXPECT_EQ(ReadKeyChar(), key);
}

// An answer of the terminal (an OSC string, ended by ST or BEL) is no key, and the key typed right
// behind it is that key.
TEST_F(TerminalConsoleTest, TheKeyRightBehindAnAnswerIsRead) {
  TypeOnEmulatedTerminal(
      "a\x1b]11;rgb:ffff/ffff/ffff\x1b\\"
      "b\x1b]10;rgb:0000/0000/0000\a"
      "cd");
  for (uint8_t key : {'a', 'b', 'c'}) EXPECT_EQ(ReadKeyChar(), key);
}

TEST_F(TerminalConsoleTest, EditedLineEchoesOnTheTerminal) {
  // The DEL byte takes back the X before S is typed. Enter ends the line without being part of it
  // and moves the cursor to the next row.
  TypeOnEmulatedTerminal("C:\\BBX\x7fS\r");
  char line[40];
  const uint16_t length = ReadEditedLine(line, sizeof line);
  EXPECT_EQ(std::string(line, length), "C:\\BBS");
  EXPECT_EQ(EmulatedRowText(0), "C:\\BBS");
  ExpectCursor(1, 0);
}

// The shell's prompt after the end gets a line of its own below the text, once; taken again, the
// console goes on where the terminal's cursor stands.
TEST_F(TerminalConsoleTest, HandingBackLeavesRawModeOnceAndTheCursorOnALineOfItsOwn) {
  WriteText(TextOf("Get Outta' Here..."));
  ReleaseConsole();
  EXPECT_FALSE(EmulatedTerminalInRawMode());
  ExpectCursor(1, 0);
  ReleaseConsole();
  ExpectCursor(1, 0);
  ReclaimConsole();
  EXPECT_TRUE(EmulatedTerminalInRawMode());
  WriteText(TextOf("!"));
  EXPECT_EQ(EmulatedRowText(0), "Get Outta' Here...");
  EXPECT_EQ(EmulatedRowText(1), "!");
}

// Where the cursor goes at the end: to the start of the line below the lowest drawn row, nowhere
// when it stands at the start of a line below all text already.
TEST_F(TerminalConsoleTest, TheEndPutsTheCursorBelowWhatWasDrawn) {
  const struct {
    const char* written;
    int row, column;
  } cases[] = {{"menu", 1, 0}, {"a\r\n", 1, 0}, {"a\r\nb\r\n\r\n", 3, 0}, {"a\n\nb\r", 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    StartEmulatedTerminal();
    ConsoleInit();
    ClearScreen();
    WriteText(Text{c.written, static_cast<uint16_t>(std::strlen(c.written))});
    ReleaseConsole();
    ExpectCursor(c.row, c.column);
  }
}

// A started program's output as the screen shows it, also where a write splits a character or a
// sequence: its text and line ends kept, escape sequences and strings showing nothing.
TEST_F(TerminalConsoleTest, AProgramsOutputShowsAsThePcScreenShowsIt) {
  const struct {
    std::vector<std::string> writes;
    std::string shown;
  } cases[] = {
      {{"a\tb"}, "a       b"},
      {{"\x1b[1;31mred\x1b[0m ", "\x1b[K!"}, "red !"},
      {{"\x1b]0;title\x07x", "\x1b]2;t\x1b\\y"}, "xy"},
      {{"M\xc3\xbc", "ll\xc3", "\xa9"}, "Müllé"},
      {{"\xff\xe2\x82\xac.\xc3"}, "??."},
      {{"\x1b(Bab\x01\x7f", "\x1b[", "2", "J", "c"}, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    StartEmulatedTerminal();
    ConsoleInit();
    ClearScreen();
    StartProgramOutput();
    for (const std::string& write : c.writes)
      ShowProgramOutput(reinterpret_cast<const uint8_t*>(write.data()), write.size());
    EXPECT_EQ(EmulatedRowText(0), c.shown);
  }
  WriteText(TextOf("\r\n"));
  const std::string lines = "one\r\ntwo\r\n";
  ShowProgramOutput(reinterpret_cast<const uint8_t*>(lines.data()), lines.size());
  EXPECT_EQ(EmulatedRowText(1), "one");
  EXPECT_EQ(EmulatedRowText(2), "two");
  ExpectCursor(3, 0);
}

}  // namespace
