#include "main/menu.h"

#include "install/new_installation.h"
#include "install/uninstall.h"
#include "platform/console.h"

namespace {

constexpr uint8_t kGreen = 2;
constexpr uint8_t kCyan = 3;
constexpr uint8_t kBrightWhite = 15;

constexpr Text kIndent = TextOf("                             ");  // 29 spaces

void DrawMenu() {
  WriteText(kIndent);
  SetTextColour(kGreen);
  WriteLine(TextOf("DUSKFANG v1.01 INSTALL"));
  WriteText(kIndent);
  WriteLine(TextOf("-----------------------"));
  WriteLine(TextOf(""));
  SetTextColour(kBrightWhite);
  WriteLine(TextOf(""));
  WriteLine(TextOf(""));
  WriteText(TextOf("                            1. "));
  SetTextColour(kCyan);
  WriteLine(TextOf("New Installation"));
  SetTextColour(kBrightWhite);
  WriteText(TextOf("                            3. "));
  SetTextColour(kCyan);
  WriteLine(TextOf("Uninstall"));
  WriteLine(TextOf(""));
  SetTextColour(kGreen);
  WriteText(TextOf("                            Q. "));
  SetTextColour(kCyan);
  WriteText(TextOf("Get Outta' Here..."));
}

}  // namespace

void MainMenu() {
  char key;
  do {
    ClearScreen();
    DrawMenu();
    key = UpperCase(static_cast<char>(ReadKeyChar()));
    if (key == '1') NewInstallation();
    if (key == '3') Uninstall();
  } while (key != 'Q');
}

void WaitForKey() {
  SetTextColour(kBrightWhite);
  WriteLine(TextOf(""));
  WriteLine(TextOf("Hit Any Key"));
  ReadKeyChar();
  SetTextColour(kCyan);
}
