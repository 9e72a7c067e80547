// Makes the README's pictures from the real program: drives build/duskinst on an emulated
// terminal through a menu and a whole installation, and saves each screen as a PNG.
// Usage: take_screenshots OUTPUT_DIRECTORY
#include <cstdio>
#include <string>

#include "e2e/host_tree.h"
#include "e2e/terminal_harness.h"
#include "e2e/terminal_keys.h"
#include "screenshots/screen_picture.h"

namespace {

bool Fail(const std::string& what) {
  std::fprintf(stderr, "take_screenshots: %s\n", what.c_str());
  return false;
}

bool WaitForText(Terminal& terminal, const std::string& text) {
  if (WaitUntil(terminal, [&] { return RowWith(terminal, text) != 0; })) return true;
  return Fail("the screen never showed \"" + text + "\"");
}

bool Save(const Terminal& terminal, const std::string& path) {
  if (WriteScreenPicture(terminal, path)) return true;
  return Fail("cannot write " + path);
}

bool Answer(Terminal& terminal, const std::string& question, const std::string& answer) {
  if (!WaitForText(terminal, question)) return false;
  Type(terminal, answer + keys::kEnter);
  return true;
}

// A new installation into the host directory LORD below the current one, up to the last "Hit
// Any Key". The relative answer keeps the temporary directory's name out of the picture.
bool RunInstallation(Terminal& terminal) {
  Type(terminal, "1");
  if (!Answer(terminal, "Please Enter Your LORD Directory", "LORD")) return false;
  if (!Answer(terminal, "Enter SysOp Name", "Sam Operator")) return false;
  if (!Answer(terminal, "Enter BBS Name", "The Night Owl")) return false;
  if (!Answer(terminal, "Enter Name Of Donating User", "Pat Donor")) return false;
  if (!WaitForText(terminal, "Hit Any Key")) return false;
  Type(terminal, " ");
  if (WaitUntil(terminal, [&] { return TimesWritten(terminal, "Hit Any Key") == 2; })) return true;
  return Fail("the installation never reached its last pause");
}

bool TakeScreenshots(const std::string& directory) {
  TempTree tree;
  MakeHostDirectory(tree, true);
  Terminal terminal;
  StartInstaller(terminal, tree.root);
  if (terminal.pid <= 0) return Fail("cannot start the installer");
  if (!WaitForText(terminal, "Get Outta' Here...")) return false;
  if (!Save(terminal, directory + "/menu.png")) return false;
  if (!RunInstallation(terminal)) return false;
  if (!Save(terminal, directory + "/installation.png")) return false;
  Type(terminal, " ");
  if (!WaitForText(terminal, "Get Outta' Here...")) return false;
  Type(terminal, "q");
  if (!WaitForEnd(terminal)) return Fail("the installer did not end after Q");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: take_screenshots OUTPUT_DIRECTORY\n");
    return 2;
  }
  return TakeScreenshots(argv[1]) ? 0 : 1;
}
