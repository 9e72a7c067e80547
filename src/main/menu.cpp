/*
 * Draws the menu, takes one key and runs the chosen job to its end, until Q is pressed. The
 * current directory is not restored between jobs, so each starts where the last one left it.
 */
#include "main/menu.h"

#include "install/new_installation.h"
#include "install/uninstall.h"
#include "platform/console.h"

namespace {

constexpr Text kIndent = TextOf("                             ");  // 29 spaces

void DrawMenu() {
  WriteText(kIndent);
  SetTextColour(Palette::kGreen);
  WriteLine(TextOf("DUSKFANG v1.01 INSTALL"));
  WriteText(kIndent);
  WriteLine(TextOf("-----------------------"));
  WriteLine(TextOf(""));
  SetTextColour(Palette::kBrightWhite);
  WriteLine(TextOf(""));
  WriteLine(TextOf(""));
  WriteText(TextOf("                            1. "));
  SetTextColour(Palette::kCyan);
  WriteLine(TextOf("New Installation"));
  SetTextColour(Palette::kBrightWhite);
  WriteText(TextOf("                            3. "));
  SetTextColour(Palette::kCyan);
  WriteLine(TextOf("Uninstall"));
  WriteLine(TextOf(""));
  SetTextColour(Palette::kGreen);
  WriteText(TextOf("                            Q. "));
  SetTextColour(Palette::kCyan);
  // No line end here, so the cursor waits behind this text.
  WriteText(TextOf("Get Outta' Here..."));
}

}  // namespace

void MainMenu() {
  char key;
  do {
    ClearScreen();
    DrawMenu();
    // A small q ends the loop too; a key without a choice just redraws the menu.
    key = UpperCase(static_cast<char>(ReadKeyChar()));
    if (key == '1') NewInstallation();
    if (key == '3') Uninstall();
  } while (key != 'Q');
}
