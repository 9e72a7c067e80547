// The real program inside terminal multiplexers, themselves on the rendered terminal: what the
// operator sees through them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/screen_checks.h"
#include "e2e/terminal_harness.h"
#include "support/temp_tree.h"

namespace {

struct Multiplexer {
  const char* name;
  // Its command line in front of the installer's, with its configuration file and its sockets
  // in `directory`.
  std::vector<std::string> (*wrapper)(const TempTree& tree);
};

void PrintTo(const Multiplexer& multiplexer, std::ostream* out) {
  *out << multiplexer.name;
}

// GNU screen without its start-up message, its sockets in the tree.
std::vector<std::string> Screen(const TempTree& tree) {
  tree.WriteFile("screenrc", "startup_message off\n");
  tree.MakeDirectory("sockets");
  chmod(tree.Path("sockets").c_str(), 0700);
  setenv("SCREENDIR", tree.Path("sockets").c_str(), 1);
  return {"screen", "-c", tree.Path("screenrc")};
}

// tmux on a server of its own, without its status line.
std::vector<std::string> Tmux(const TempTree& tree) {
  tree.WriteFile("tmux.conf", "set -g status off\n");
  return {"tmux", "-S", tree.Path("tmux.socket"), "-f", tree.Path("tmux.conf"), "new-session"};
}

class InsideAMultiplexer : public testing::TestWithParam<Multiplexer> {};

// Every one of the 80x25 cells has the PC's black under it, also through a multiplexer that
// erases in its own default colour (GNU screen's background-colour erase is off by default).
TEST_P(InsideAMultiplexer, EveryCellOfTheScreenIsBlack) {
  TempTree tree;
  Terminal terminal;
  terminal.wrapper = GetParam().wrapper(tree);
  StartInstaller(terminal, tree.root);
  ASSERT_TRUE(WaitUntil(terminal, [&] {
    return RowText(terminal, 9).ends_with("Get Outta' Here...") &&
           CursorPosition(terminal).column == 50;
  })) << RowText(terminal, 1);
  int notBlack = 0;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      if (CellAt(terminal, row, column).background != 0) ++notBlack;
  EXPECT_EQ(notBlack, 0);
  Type(terminal, "q");
  ASSERT_TRUE(WaitForEnd(terminal));
}

INSTANTIATE_TEST_SUITE_P(ScreenAndTmux, InsideAMultiplexer,
                         testing::Values(Multiplexer{"screen", Screen}, Multiplexer{"tmux", Tmux}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
