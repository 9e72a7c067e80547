// The PC text screen model: control bytes, wrapping, scrolling and colours.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t kGrey = 0x07;

// The order matters: clearing fills the cells with the current attribute and homes the cursor, so
// the attribute is set before it and the position after it. The scroll and bell counts start at
// zero.
TextScreen ScreenAt(uint8_t row, uint8_t column, uint8_t attribute = kGrey) {
  TextScreen screen{};
  screen.attribute = attribute;
  ClearTextScreen(screen);
  screen.cursorRow = row;
  screen.cursorColumn = column;
  return screen;
}

// Positions are 0-based. `scrolls` and `bells` are the counts expected after the one byte.
struct ByteCase {
  const char* name;
  uint8_t row, column, byte;
  uint8_t rowAfter, columnAfter;
  uint32_t scrolls, bells;
};

class PutScreenByteTest : public testing::TestWithParam<ByteCase> {};

TEST_P(PutScreenByteTest, MovesTheCursorAsThePcDoes) {
  const ByteCase& c = GetParam();
  TextScreen screen = ScreenAt(c.row, c.column);
  // Marks the cell left of the cursor, where a backspace would erase, in an attribute unlike the
  // grey around it. At column 0 there is no such cell, so the cursor's own is marked.
  screen.cells[c.row][c.column > 0 ? c.column - 1 : 0] = ScreenCell{'x', 0x1E};
  const ScreenCell before = screen.cells[c.row][c.column > 0 ? c.column - 1 : 0];
  PutScreenByte(screen, c.byte);
  EXPECT_EQ(screen.cursorRow, c.rowAfter);
  EXPECT_EQ(screen.cursorColumn, c.columnAfter);
  EXPECT_EQ(screen.scrollCount, c.scrolls);
  EXPECT_EQ(screen.bellCount, c.bells);
  if (c.byte == 8 && c.scrolls == 0) {  // BS erases nothing
    const ScreenCell after = screen.cells[c.row][c.column > 0 ? c.column - 1 : 0];
    EXPECT_EQ(after.glyph, before.glyph);
    EXPECT_EQ(after.attribute, before.attribute);
  }
}

// The corner cases meet on the last row: a glyph at row 24, column 79 wraps to column 0 and
// scrolls once, so the row stays 24. The names become test names, so they must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PutScreenByteTest,
    testing::Values(ByteCase{"Glyph", 3, 10, 'A', 3, 11, 0, 0},
                    ByteCase{"Bell", 3, 10, 7, 3, 10, 0, 1},
                    ByteCase{"BackspaceMovesLeft", 3, 10, 8, 3, 9, 0, 0},
                    ByteCase{"BackspaceStopsAtColumnOne", 3, 0, 8, 3, 0, 0, 0},
                    ByteCase{"CarriageReturn", 3, 40, 13, 3, 0, 0, 0},
                    ByteCase{"LineFeedKeepsColumn", 3, 40, 10, 4, 40, 0, 0},
                    ByteCase{"GlyphInLastColumnWraps", 3, 79, 'A', 4, 0, 0, 0},
                    ByteCase{"LineFeedOnLastRowScrolls", 24, 10, 10, 24, 10, 1, 0},
                    ByteCase{"WrapOnLastRowScrolls", 24, 79, 'A', 24, 0, 1, 0}),
    [](const testing::TestParamInfo<ByteCase>& info) { return info.param.name; });

TEST(TextScreenTest, GlyphTakesTheCurrentAttribute) {
  TextScreen screen = ScreenAt(2, 5, 0x1E);
  PutScreenByte(screen, 0xDB);
  EXPECT_EQ(screen.cells[2][5].glyph, 0xDB);
  EXPECT_EQ(screen.cells[2][5].attribute, 0x1E);
}

// A different letter in each row's first cell, 'a' to 'y', shows where the row went: after one
// scroll row 0 holds 'b' and row 23 holds 'y'.
TEST(TextScreenTest, ScrollMovesRowsUpAndBlanksTheLastInTheCurrentAttribute) {
  TextScreen screen = ScreenAt(0, 0);
  for (uint8_t row = 0; row < kScreenRows; ++row) screen.cells[row][0].glyph = 'a' + row;
  screen.cursorRow = 24;
  screen.cursorColumn = 79;
  // Changed before the scroll, so the new last row must be blanked in 0x03 and not in the grey of
  // the clear.
  SetScreenColour(screen, 3);
  PutScreenByte(screen, 'Z');  // fills the last cell, then wraps off the screen
  for (uint8_t row = 0; row < kScreenRows - 1; ++row)
    EXPECT_EQ(screen.cells[row][0].glyph, 'a' + row + 1) << "row " << int(row);
  // Z was written to row 24 and rose with it, which shows that the glyph is stored before the
  // scroll.
  EXPECT_EQ(screen.cells[23][79].glyph, 'Z');
  for (const ScreenCell& cell : screen.cells[24]) {
    EXPECT_EQ(cell.glyph, ' ');
    EXPECT_EQ(cell.attribute, 0x03);
  }
}

TEST(TextScreenTest, ClearBlanksInTheCurrentAttributeAndHomesTheCursor) {
  TextScreen screen = ScreenAt(12, 40);
  PutScreenByte(screen, 'x');
  // The background is not black here, so a clear that used only the foreground or a fixed
  // attribute would be noticed.
  screen.attribute = 0x13;
  ClearTextScreen(screen);
  EXPECT_EQ(screen.cursorRow, 0);
  EXPECT_EQ(screen.cursorColumn, 0);
  for (const auto& row : screen.cells)
    for (const ScreenCell& cell : row) {
      // ASSERT stops at the first wrong cell; otherwise a broken clear could report all 2000.
      ASSERT_EQ(cell.glyph, ' ');
      ASSERT_EQ(cell.attribute, 0x13);
    }
}

struct ColourCase {
  uint8_t attribute, colour, expected;
};

// The colour replaces the low four bits, bits 4 to 6 stay and bit 7 is cleared: 0x4F with colour 3
// gives 0x43, and 0x87 with 15 gives 0x0F.
TEST(TextScreenTest, ColourSetsForegroundKeepsBackgroundClearsBlink) {
  const ColourCase cases[] = {
      {0x07, 2, 0x02}, {0x07, 3, 0x03}, {0x07, 15, 0x0F},
      {0x17, 2, 0x12}, {0x4F, 3, 0x43}, {0x87, 15, 0x0F},
  };
  for (const ColourCase& c : cases) {
    TextScreen screen = ScreenAt(0, 0, c.attribute);
    SetScreenColour(screen, c.colour);
    EXPECT_EQ(screen.attribute, c.expected)
        << std::hex << int(c.attribute) << " with colour " << std::dec << int(c.colour);
  }
}

}  // namespace
