// Both builds, one behaviour: generated scenarios (a host list of random lines, random answers,
// an installation, a second one and an uninstall in one run) go through the native duskinst on a
// terminal and through DUSKINST.EXE in DOSBox. The host directory's files, the exit status and
// the final 80x25 screen, characters and colours, must be the same.
//
// CI runs a fixed set of seeds; more with, e.g.,
//   CROSS_BUILD_SEEDS=100-199 build/tests/dos/cross_build_comparison
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dos_box.h"
#include "e2e/terminal_harness.h"
#include "support/generated_scenarios.h"

namespace fs = std::filesystem;

namespace {

// The delivered files in `host`, the same bytes for both builds; the archive is the stand-in,
// which only DOS can start.
void Deliver(const std::string& host, const Scenario& scenario) {
  PutFile(host + "/DUSKINST.EXE", FileBytes(DUSKINST_EXE));
  PutFile(host + "/DUSKZIP.EXE", FileBytes(DOS_TOOLS "/DUSKZIP.EXE"));
  PutFile(host + "/3RDPARTY.DAT", scenario.hostList);
}

// Every file below `root` by its path, upper-cased; MOVE.BAT, DOSBox's stand-in for MOVE, left out.
std::map<std::string, std::string> FilesBelow(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string name = fs::relative(entry.path(), root).string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name != "MOVE.BAT") files[name] = FileBytes(entry.path().string());
  }
  return files;
}

// A screen as rows of "character colour" cells in PC terms, the cursor after it.
struct Screen {
  std::vector<std::string> rows;
  int cursorRow = 0, cursorColumn = 0;  // 0-based
};

// libvterm gives ANSI palette indices; the PC orders red and blue, yellow and cyan the other way.
int PcColour(int ansi) {
  static const int kPcOfAnsi[] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ansi < 0 ? -1 : (ansi & 8) | kPcOfAnsi[ansi & 7];
}

// A cell as "character foreground/background"; a blank shows no foreground, so it has none here.
std::string Cell(unsigned character, int foreground, int background) {
  std::ostringstream cell;
  cell << (character >= ' ' && character < 127 ? static_cast<char>(character) : '?') << std::hex;
  if (character == ' ')
    cell << '-';
  else
    cell << foreground;
  cell << '/' << background << ' ';
  return cell.str();
}

// A row the native build's terminal scrolled in: blank over the terminal's own background.
std::string NativeBlankRow() {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) text += Cell(' ', 0, 0);
  return text;
}

Screen NativeScreen(const Terminal& terminal) {
  Screen screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const ScreenCell cell = CellAt(terminal, row, column);
      // Over the terminal's own background the PC's is black.
      const int background = cell.background < 0 ? 0 : PcColour(cell.background);
      text += Cell(cell.character, PcColour(cell.foreground), background);
    }
    screen.rows.push_back(text);
  }
  const ScreenPosition cursor = CursorPosition(terminal);
  screen.cursorRow = cursor.row - 1;
  screen.cursorColumn = cursor.column - 1;
  return screen;
}

Screen DosScreen(const DosOutcome& outcome) {
  Screen screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const int attribute = AttributeAt(outcome, row, column);
      text += Cell(CharacterAt(outcome, row, column), attribute & 15, (attribute >> 4) & 7);
    }
    screen.rows.push_back(text);
  }
  screen.cursorRow = outcome.cursorRow;
  screen.cursorColumn = outcome.cursorColumn;
  return screen;
}

// The DOS screen as the native build leaves its terminal at the end: the cursor at the start of
// a line of its own below what was drawn (a DOS shell starts its prompt on a new line itself),
// the screen scrolled up a row when that line would be below the last.
Screen AsHandedBack(Screen screen, const DosOutcome& outcome) {
  int lastDrawn = -1;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      if (CharacterAt(outcome, row, column) != ' ') lastDrawn = row - 1;
  if (screen.cursorColumn == 0 && screen.cursorRow > lastDrawn) return screen;
  screen.cursorRow = std::max(lastDrawn, screen.cursorRow) + 1;
  screen.cursorColumn = 0;
  if (screen.cursorRow == kScreenRows) {
    screen.rows.erase(screen.rows.begin());
    screen.rows.push_back(NativeBlankRow());
    screen.cursorRow = kScreenRows - 1;
  }
  return screen;
}

// Keys as the DOS key feeder serves them: Ctrl-C typed is Ctrl-Break there.
std::string DosKeys(const std::string& typed) {
  std::string keys;
  for (char c : typed) keys += c == '\x03' ? CtrlBreak() : Typed(std::string(1, c));
  return keys;
}

class CrossBuild : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    std::printf(
        "more seeds: CROSS_BUILD_SEEDS=first-last build/tests/dos/cross_build_comparison\n");
  }
};

TEST_P(CrossBuild, NativeAndDosGiveTheSameFilesStatusAndScreen) {
  const Scenario scenario = MakeScenario(GetParam());

  TempTree native;
  Deliver(native.Path("LORD"), scenario);
  Terminal terminal;
  StartInstaller(terminal, native.Path("LORD"));
  ASSERT_TRUE(WaitUntil(terminal, [&] { return RowWith(terminal, "1. New Installation") > 0; }));
  Type(terminal, scenario.keys);
  ASSERT_TRUE(WaitForEnd(terminal));

  DosTree dos;
  DeliverInstaller(dos, "LORD");  // the same two files, and MOVE.BAT
  PutFile(OnDriveC(dos, "LORD/3RDPARTY.DAT"), scenario.hostList);
  const DosOutcome outcome = RunInstaller(dos, "\\LORD", DosKeys(scenario.keys));
  ASSERT_TRUE(outcome.finished);

  EXPECT_EQ(terminal.exitStatus, outcome.status);
  EXPECT_EQ(terminal.exitStatus, scenario.breakAtTheEnd ? 255 : 0);
  EXPECT_EQ(terminal.standardOutput, outcome.standardOutput);
  EXPECT_EQ(FilesBelow(native.Path("LORD")), FilesBelow(OnDriveC(dos, "LORD")));
  const Screen nativeScreen = NativeScreen(terminal),
               dosScreen = AsHandedBack(DosScreen(outcome), outcome);
  for (int row = 0; row < kScreenRows; ++row)
    EXPECT_EQ(nativeScreen.rows[row], dosScreen.rows[row]) << "row " << row + 1;
  EXPECT_EQ(nativeScreen.cursorRow, dosScreen.cursorRow);
  EXPECT_EQ(nativeScreen.cursorColumn, dosScreen.cursorColumn);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CrossBuild, ::testing::ValuesIn(Seeds()));

}  // namespace
