// A whole installation through the menu on the scripted console, as a process of its own, so
// the benchmark can take its peak memory: installation_run DOS_PATH_OF_HOST_DIRECTORY
#include <cstdio>
#include <string>

#include "main/menu.h"
#include "platform/backend.h"
#include "support/scripted_console.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: installation_run DOS_PATH_OF_HOST_DIRECTORY\n");
    return 2;
  }
  QueueKeys(Keys("1" + std::string(argv[1]) + "\rJo Bloggs\rThe Board\rAnn Other\rxyQ"));
  MainMenu();
  EndProgram(0);
}
