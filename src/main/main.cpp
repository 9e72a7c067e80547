// Program start and the orderly end after the operator leaves the menu.
#include "main/menu.h"
#include "platform/console.h"
#include "platform/disk_services.h"

int main() {
  TakeOverErrorHandling();
  ConsoleInit();
  ClearScreen();
  SetTextColour(Palette::kCyan);
  MainMenu();
  EndProgram(0);
}
