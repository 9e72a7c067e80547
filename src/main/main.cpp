// Program start and the orderly end after the operator leaves the menu.
#include "main/menu.h"
#include "platform/backend.h"
#include "platform/console.h"

int main() {
  TakeOverErrorHandling();
  ConsoleInit();
  ClearScreen();
  SetTextColour(Palette::kCyan);
  MainMenu();
  EndProgram(0);
}
