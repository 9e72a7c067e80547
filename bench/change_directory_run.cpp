// One ChangeDirectory as a process of its own, so the benchmark can count the system calls of a
// walk: change_directory_run DOS_PATH. The exit status is the call's DOS code.
#include <cstdio>
#include <cstring>

#include "platform/backend.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: change_directory_run DOS_PATH\n");
    return 2;
  }
  return NumberOf(ChangeDirectory(Text{argv[1], static_cast<uint16_t>(strlen(argv[1]))}));
}
