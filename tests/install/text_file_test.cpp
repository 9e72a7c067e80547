// The text file rules, byte for byte, on real files through the POSIX disk services.
#include "install/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "install/run_error_checks.h"
#include "support/as_text.h"
#include "support/dos_code_output.h"
#include "support/small_file_system.h"
#include "support/temp_tree.h"
#include "support/text_lines.h"

namespace {

// The location the tests' own checks stop at; what they look for is the code.
constexpr RunErrorLocation kAnyCheck{0x99, 1};

using namespace std::string_literals;

struct TextFileTest : testing::Test {
  void SetUp() override { ASSERT_EQ(ChangeDirectory(AsText(tree.DosPath())), kSuccess); }
  TempTree tree;
};

// Every line of `name` as ReadTextLine gives it, at most `capacity` characters each.
std::vector<std::string> ReadAllLines(const char* name, uint16_t capacity) {
  // A value-initialised TextFile counts as closed; the misuse test below relies on the same state.
  TextFile file{};
  std::vector<std::string> lines;
  EXPECT_EQ(OpenTextRead(file, AsText(name)), kSuccess);
  bool atEnd = false;
  // The end is tested before each read because a read at the end also succeeds and gives an empty
  // line. Reading alone could not tell the end of the text from a real empty line.
  for (;;) {
    EXPECT_EQ(AtTextEnd(file, atEnd), kSuccess);
    if (atEnd) break;
    // The '?' filling makes characters show up that are counted in `length` but were never stored.
    // Only the first `length` characters belong to the line.
    std::string line(capacity, '?');
    uint16_t length = 0;
    EXPECT_EQ(ReadTextLineInto(file, line.data(), capacity, length), kSuccess);
    lines.push_back(line.substr(0, length));
  }
  EXPECT_EQ(CloseText(file), kSuccess);
  return lines;
}

// `bytes` is a std::string so that a case can hold NUL. `capacity` is the longest line the read
// may give, and `what` names the case when it fails.
struct ReadCase {
  const char* what;
  std::string bytes;
  uint16_t capacity;
  std::vector<std::string> lines;
};

TEST_F(TextFileTest, ReadsLinesByTheRules) {
  // One character less than the buffer, so a CR put behind it is the last byte of the first block
  // and whatever follows opens the next one.
  const std::string block(kTextBufferSize - 1, 'x');
  // Wide enough that a line about as long as the buffer comes back uncut. The sum must still fit
  // in 16 bits.
  const uint16_t wide = kTextBufferSize + 80;
  // The literal is split behind \x1a because the D would otherwise be taken as a further hex
  // digit. In the empty lines case, B's CR has no LF behind it and ends B alone; the CR LF after
  // it then ends an empty line.
  const ReadCase cases[] = {
      {"CR LF lines", "A\r\nB\r\n", 80, {"A", "B"}},
      {"Ctrl-Z behind the last line", "A\r\nB\r\n\x1a", 80, {"A", "B"}},
      {"Ctrl-Z inside a line ends the text",
       "A\r\nB\x1a"
       "D\r\n",
       80,
       {"A", "B"}},
      {"last line without line end", "A\r\nB", 80, {"A", "B"}},
      {"CR alone ends a line", "A\rB\r", 80, {"A", "B"}},
      {"empty lines", "A\r\n\r\nB\r\r\nD", 80, {"A", "", "B", "", "D"}},
      {"LF behind CR LF is a character", "A\r\n\nB\r\n", 80, {"A", "\nB"}},
      {"LF-only lines are one line", "A\nB\n", 80, {"A\nB\n"}},
      {"empty file", "", 80, {}},
      {"Ctrl-Z alone", "\x1a", 80, {}},
      {"longer line cut, rest passed over", "ABCDEFG\r\nH", 3, {"ABC", "H"}},
      {"cut line with CR-only end", "ABCDEFG\rH\r", 3, {"ABC", "H"}},
      {"line of exactly the capacity", "ABC\r\nD", 3, {"ABC", "D"}},
      {"CR last in the block, LF first in the next", block + "\r\nY\r\n", wide, {block, "Y"}},
      {"CR last in the block, no LF behind", block + "\rY", wide, {block, "Y"}},
      {"NUL and bytes from 128 up", "\0\x80\xff\r\n"s, 80, {"\0\x80\xff"s}},
  };
  for (const ReadCase& c : cases) {
    tree.WriteFile("IN.TXT", c.bytes);
    EXPECT_EQ(ReadAllLines("IN.TXT", c.capacity), c.lines) << c.what;
  }
}

// Every way a line end, a Ctrl-Z or a line's last character can meet the end of a block.
TEST_F(TextFileTest, LineEndsAtTheEdgeOfABlockAreReadWhole) {
  const size_t block = kTextBufferSize;
  const uint16_t wide = kTextBufferSize + 80;
  // `at` is the offset of the byte behind x. At block - 2 a CR LF just fills the block, at block -
  // 1 it is divided between two blocks, and at block the CR opens the next one. The case cut at 80
  // needs at least 80 characters in x, so the buffer must hold 83 or more.
  for (size_t at = block - 3; at <= block + 1; ++at) {
    const std::string x(at, 'x');
    // One character shorter, so the first CR sits at at - 1 and the empty line's CR at at + 1.
    // With at = block - 2 it is that second pair which is divided between the blocks.
    const std::string before(at - 1, 'b');
    const ReadCase cases[] = {
        {"CR LF", x + "\r\nY\r\n", wide, {x, "Y"}},
        {"CR alone", x + "\rY\r", wide, {x, "Y"}},
        {"CR LF, then Ctrl-Z", x + "\r\n\x1aZ\r\n", wide, {x}},
        {"CR, then Ctrl-Z", x + "\r\x1a\n", wide, {x}},
        {"Ctrl-Z", x + "\x1aZ\r\n", wide, {x}},
        {"CR LF CR LF", before + "\r\n\r\nY", wide, {before, "", "Y"}},
        {"cut short of it", x + "\r\nY\r\n", 80, {std::string(80, 'x'), "Y"}},
        {"last line without line end", x, wide, {x}},
    };
    for (const ReadCase& c : cases) {
      tree.WriteFile("IN.TXT", c.bytes);
      EXPECT_EQ(ReadAllLines("IN.TXT", c.capacity), c.lines) << c.what << " at byte " << at;
    }
  }
}

// Lines whose line end reaches the end of the buffer, after a first line or without one: the
// file gets every byte, and a stop behind any line leaves exactly the full blocks written.
TEST_F(TextFileTest, LinesReachingTheEndOfTheBufferAreHandedOverInFullBlocks) {
  const size_t block = kTextBufferSize;
  for (const std::string first : {"", "A"}) {
    // The bytes the first line takes in the buffer, its CR LF included: 3 for "A", 0 when there is
    // no first line.
    const size_t used = first.empty() ? 0 : first.size() + 2;
    // With its CR LF the long line ends between two bytes short of the block's end and three bytes
    // past it. At length = block - used - 2 it fills the block exactly, and one character more
    // leaves the LF for the next block.
    for (size_t length = block - used - 4; length <= block - used + 1; ++length) {
      std::vector<std::string> lines = {std::string(length, 'w'), "Z"};
      if (!first.empty()) lines.insert(lines.begin(), first);
      // Writes the first `count` lines, then closes the file or stops.
      const auto write = [&](size_t count, bool close) {
        TextFile file{};
        Check(CreateText(file, AsText("OUT.TXT")), kAnyCheck);
        for (size_t i = 0; i < count; ++i) Check(WriteTextLine(file, AsText(lines[i])), kAnyCheck);
        if (close) Check(CloseText(file), kAnyCheck);
      };
      std::string written;
      // `written` grows by one line a round, so it holds what the child process was given before
      // it stopped.
      for (size_t count = 1; count <= lines.size(); ++count) {
        written += lines[count - 1] + "\r\n";
        // EXPECT_EXIT runs the statement in a child process, so the bytes still in the unclosed
        // file's buffer end with it and the parent sees only what reached the disk.
        EXPECT_EXIT(
            {
              write(count, false);
              StopWithRunError(kAccessDenied, 99, 1);
            },
            testing::ExitedWithCode(5), "");
        // The integer division rounds down to whole blocks: block - 2 bytes written leave an empty
        // file, block + 3 leave one block.
        EXPECT_EQ(tree.ReadFile("OUT.TXT"), written.substr(0, written.size() / block * block))
            << length << " after \"" << first << "\", stopped behind line " << count;
      }
      // A program of its own too: a backend may hold a written file until its program moves on.
      EXPECT_EXIT(
          {
            write(lines.size(), true);
            EndProgram(0);
          },
          testing::ExitedWithCode(0), "");
      EXPECT_EQ(tree.ReadFile("OUT.TXT"), written) << length << " after \"" << first << "\"";
    }
  }
}

TEST_F(TextFileTest, EndTestAndReadAtTheEndConsumeNothing) {
  tree.WriteFile("IN.TXT",
                 "A\r\n\x1a"
                 "B\r\n");
  TextFile file{};
  ASSERT_EQ(OpenTextRead(file, AsText("IN.TXT")), kSuccess);
  // Starts as the opposite of the expected answer, so a call that leaves it untouched fails the
  // test.
  bool atEnd = true;
  EXPECT_EQ(AtTextEnd(file, atEnd), kSuccess);
  EXPECT_FALSE(atEnd);
  EXPECT_EQ(AtTextEnd(file, atEnd), kSuccess);
  EXPECT_FALSE(atEnd);
  BoundedText<80> line;
  EXPECT_EQ(ReadTextLine(file, line), kSuccess);
  EXPECT_EQ(std::string(line.bytes, line.length), "A");
  // Going round twice shows that neither call moves past the Ctrl-Z; otherwise the B behind it
  // would turn up in the second round. A read here succeeds and sets the length to 0, though the
  // line held "A" before.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(AtTextEnd(file, atEnd), kSuccess);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(ReadTextLine(file, line), kSuccess);
    EXPECT_EQ(line.length, 0);
  }
  EXPECT_EQ(CloseText(file), kSuccess);
}

TEST_F(TextFileTest, ReadsALongLineInPiecesAndTellsWhereItEnds) {
  // `lineEnded` tells whether this piece finished its line. The end of the text and a Ctrl-Z count
  // as a line's end too, and a piece that just fills its three characters is still reported as the
  // last one when the line end follows directly.
  struct Piece {
    std::string text;
    bool lineEnded;
  };
  // A block less one of characters, then the CR last in the block and the LF first in the next.
  const std::string split = std::string(kTextBufferSize - 2, 'p') + "q";
  std::vector<Piece> splitPieces;
  // Cuts the long line in threes and marks only the last piece as ended. For 10 characters the
  // pieces would start at 0, 3, 6 and 9, and only 9 + 3 reaches the size.
  for (size_t at = 0; at < split.size(); at += 3)
    splitPieces.push_back({split.substr(at, 3), at + 3 >= split.size()});
  splitPieces.push_back({"R", true});
  const struct {
    std::string bytes;
    std::vector<Piece> pieces;
  } cases[] = {
      {"ABCDEFGH\r\nI", {{"ABC", false}, {"DEF", false}, {"GH", true}, {"I", true}}},
      {"ABC\r\nDEF", {{"ABC", true}, {"DEF", true}}},
      {"ABCDEF\r", {{"ABC", false}, {"DEF", true}}},
      {"AB\nCDE\x1aZZ", {{"AB\n", false}, {"CDE", true}}},
      {split + "\r\nR", splitPieces},
  };
  for (const auto& c : cases) {
    tree.WriteFile("IN.TXT", c.bytes);
    TextFile file{};
    ASSERT_EQ(OpenTextRead(file, AsText("IN.TXT")), kSuccess);
    for (const Piece& want : c.pieces) {
      BoundedText<3> piece;
      // Set to the wrong answer first, so that the call itself must supply the right one.
      bool lineEnded = !want.lineEnded;
      ASSERT_EQ(ReadTextPiece(file, piece, lineEnded), kSuccess);
      EXPECT_EQ(std::string(piece.bytes, piece.length), want.text) << c.bytes;
      EXPECT_EQ(lineEnded, want.lineEnded) << c.bytes << " at " << want.text;
    }
    bool atEnd = false;
    EXPECT_EQ(AtTextEnd(file, atEnd), kSuccess);
    EXPECT_TRUE(atEnd) << c.bytes;
    EXPECT_EQ(CloseText(file), kSuccess);
  }
}

TEST_F(TextFileTest, WritesTextsByteForByteWithCrLfAndNoCtrlZ) {
  // The s suffix keeps the leading NUL, where a plain literal would give an empty string. Writing
  // passes these bytes on unchanged, although reading would end the text at the Ctrl-Z.
  const std::string odd = "\0\x1a\n\r\x80\xff"s;
  const std::string longText(300, 'L');
  TextFile file{};
  ASSERT_EQ(CreateText(file, AsText("OUT.TXT")), kSuccess);
  // The two texts are joined into one line with a single CR LF; two empty ones give a bare CR LF.
  EXPECT_EQ(WriteTextLine(file, AsText("SYSOPNAME "), AsText("Jo Bloggs")), kSuccess);
  EXPECT_EQ(WriteTextLine(file, AsText(""), AsText("")), kSuccess);
  EXPECT_EQ(WriteTextLine(file, AsText(odd)), kSuccess);
  // A piece adds no line end, so the "!" written next completes the same line.
  EXPECT_EQ(WriteTextPiece(file, AsText(longText)), kSuccess);
  EXPECT_EQ(WriteTextLine(file, AsText("!")), kSuccess);
  EXPECT_EQ(CloseText(file), kSuccess);
  EXPECT_EQ(tree.ReadFile("OUT.TXT"),
            "SYSOPNAME Jo Bloggs\r\n\r\n" + odd + "\r\n" + longText + "!\r\n");
}

// The text buffer's edge: a line's CR falls just before, at and just after a block's last byte,
// in the first block and in a later one, the line written whole or as a piece and its rest.
TEST_F(TextFileTest, LineEndsAtTheBufferEdgeAreWrittenByteForByte) {
  const size_t size = kTextBufferSize;
  // With size - 2 the CR LF fills the buffer's last two bytes, with size - 1 only the CR still
  // fits, and with size the text fills the buffer and the CR opens the next one.
  for (size_t offset : {size - 2, size - 1, size}) {
    for (size_t block : {0, 2}) {
      for (bool inPieces : {false, true}) {
        const std::string full(size, 'a');
        // The digit differs from the 'a' of the full blocks and changes with each of the three
        // offsets, so misplaced bytes show in the comparison.
        const std::string last(offset, static_cast<char>('0' + offset % 10));
        std::string text;
        for (size_t i = 0; i < block; ++i) text += full;
        text += last;
        const std::string after(150, 'z');
        TextFile file{};
        ASSERT_EQ(CreateText(file, AsText("OUT.TXT")), kSuccess);
        // The full blocks go as pieces of their own: a text holds at most 65535 bytes.
        for (size_t i = 0; i < block; ++i) EXPECT_EQ(WriteTextPiece(file, AsText(full)), kSuccess);
        if (inPieces) {
          const size_t split = last.size() / 3;
          // The temporary substring lives until the end of the full expression, so its view stays
          // valid during the call. The view must not be kept in a variable.
          EXPECT_EQ(WriteTextPiece(file, AsText(last.substr(0, split))), kSuccess);
          EXPECT_EQ(WriteTextLine(file, AsText(last.substr(split))), kSuccess);
        } else {
          EXPECT_EQ(WriteTextLine(file, AsText(last)), kSuccess);
        }
        // Two more lines follow, so a wrong buffer position after the handover would show in the
        // bytes behind the edge.
        EXPECT_EQ(WriteTextLine(file, AsText(after)), kSuccess);
        EXPECT_EQ(WriteTextLine(file, AsText("end")), kSuccess);
        EXPECT_EQ(CloseText(file), kSuccess);
        EXPECT_EQ(tree.ReadFile("OUT.TXT"), text + "\r\n" + after + "\r\nend\r\n")
            << "CR at buffer offset " << offset << " after " << block << " full blocks"
            << (inPieces ? ", the line written in pieces" : ", the line written whole");
      }
    }
  }
}

TEST_F(TextFileTest, CreateEmptiesAnExistingFileAndCloseOfNothingLeavesItEmpty) {
  tree.WriteFile("OUT.TXT", "old contents\r\n");
  TextFile file{};
  ASSERT_EQ(CreateText(file, AsText("OUT.TXT")), kSuccess);
  EXPECT_EQ(CloseText(file), kSuccess);
  EXPECT_EQ(tree.ReadFile("OUT.TXT"), "");
}

// A stop hands nothing more over: only the full blocks already given reach the file.
TEST_F(TextFileTest, WrittenBytesReachTheFileOnlyInFullBlocksUntilClose) {
  constexpr size_t kBlock = kTextBufferSize;
  // `onDisk` is `written` rounded down to whole blocks: 3 * kBlock - 1 leaves two. Exactly kBlock
  // is already on disk, so a block is handed over as soon as it is full and not when the next byte
  // comes.
  const struct {
    size_t written;
    size_t onDisk;
  } cases[] = {{kBlock - 1, 0},
               {kBlock, kBlock},
               {kBlock + 2, kBlock},
               {2 * kBlock, 2 * kBlock},
               {3 * kBlock - 1, 2 * kBlock}};
  // Each child creates OUT.TXT anew, which empties it, so no case sees the bytes of the one
  // before. The text goes in pieces of at most one block.
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          TextFile file{};
          Check(CreateText(file, AsText("OUT.TXT")), kAnyCheck);
          const std::string block(kBlock, 'w');
          for (size_t left = c.written; left > 0; left -= std::min(left, kBlock))
            Check(WriteTextPiece(file, AsText(block.substr(0, std::min(left, kBlock)))), kAnyCheck);
          StopWithRunError(kAccessDenied, 99, 1);
        },
        testing::ExitedWithCode(5), "");
    EXPECT_EQ(tree.ReadFile("OUT.TXT"), std::string(c.onDisk, 'w')) << c.written;
  }
}

TEST_F(TextFileTest, MisuseGivesTheTextFileCodes) {
  tree.WriteFile("IN.TXT", "A\r\n");
  TextFile closed{};
  TextFile reading{};
  TextFile writing{};
  ASSERT_EQ(OpenTextRead(reading, AsText("IN.TXT")), kSuccess);
  ASSERT_EQ(CreateText(writing, AsText("OUT.TXT")), kSuccess);
  bool atEnd = false;
  bool lineEnded = false;
  BoundedText<80> line;
  // A closed file and one open the other way give the same code, so callers cannot tell the two
  // apart by it.
  for (TextFile* file : {&closed, &writing}) {
    EXPECT_EQ(AtTextEnd(*file, atEnd), kNotOpenForInput);
    EXPECT_EQ(ReadTextLine(*file, line), kNotOpenForInput);
    EXPECT_EQ(ReadTextPiece(*file, line, lineEnded), kNotOpenForInput);
  }
  // Even an empty piece is refused, so the file's mode counts before the length of the text.
  for (TextFile* file : {&closed, &reading}) {
    EXPECT_EQ(WriteTextLine(*file, AsText("x")), kNotOpenForOutput);
    EXPECT_EQ(WriteTextPiece(*file, AsText("")), kNotOpenForOutput);
  }
  EXPECT_EQ(CloseText(closed), kFileNotOpen);
  EXPECT_EQ(CloseText(reading), kSuccess);
  EXPECT_EQ(CloseText(reading), kFileNotOpen);
  EXPECT_EQ(AtTextEnd(reading, atEnd), kNotOpenForInput);
  EXPECT_EQ(CloseText(writing), kSuccess);
  EXPECT_EQ(CloseText(writing), kFileNotOpen);
  EXPECT_EQ(tree.ReadFile("OUT.TXT"), "");
  EXPECT_EQ(tree.ReadFile("IN.TXT"), "A\r\n");
}

TEST_F(TextFileTest, OpenAndCreateHandOnTheSystemsCodes) {
  TextFile file{};
  EXPECT_EQ(OpenTextRead(file, AsText("MISSING.TXT")), kFileNotFound);
  EXPECT_EQ(OpenTextRead(file, AsText("NODIR\\IN.TXT")), kPathNotFound);
  EXPECT_EQ(CreateText(file, AsText("NODIR\\OUT.TXT")), kPathNotFound);
  // A failed open or create leaves the file closed, with nothing for the caller to release.
  EXPECT_EQ(CloseText(file), kFileNotOpen);
  EXPECT_FALSE(tree.Exists("MISSING.TXT"));
}

// A disk without a free byte. Whether the disk services notice it at a block's handover (fewer
// bytes taken) or only at the close, the text file reports the disk full.
TEST_F(TextFileTest, AFullDiskGives101) {
  tree.MakeDirectory("FULL");
  SmallFileSystem full(tree.Path("FULL"));
  if (!full.mounted) GTEST_SKIP() << "no tmpfs mount here";
  full.Fill();
  const std::string block(kTextBufferSize, 'f');
  TextFile file{};
  ASSERT_EQ(CreateText(file, AsText("FULL\\FULL.TXT")), kSuccess);
  DosCode code = kSuccess;
  // The bound ends the loop should no write report the full disk; the code is then still kSuccess
  // and the check below fails.
  for (int blocks = 0; code == kSuccess && blocks < 2000; ++blocks)
    code = WriteTextPiece(file, AsText(block));
  EXPECT_EQ(code, kDiskFull);
  CloseText(file);

  ASSERT_EQ(CreateText(file, AsText("FULL\\FULL.TXT")), kSuccess);
  // The few bytes fit in the buffer, so the write succeeds and the full disk is first reported by
  // the close. That failed close still leaves the file closed.
  EXPECT_EQ(WriteTextLine(file, AsText("short")), kSuccess);
  EXPECT_EQ(CloseText(file), kDiskFull);
  EXPECT_EQ(CloseText(file), kFileNotOpen);
}

}  // namespace
