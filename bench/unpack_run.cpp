// The layer's unpacking of a self-unpacking archive as a process of its own, so the benchmark can
// take its time and peak memory: unpack_run DIRECTORY DOS_PATH_OF_ARCHIVE fills DIRECTORY. The
// archive is run as the installer runs it; the host cannot start it, so the layer unpacks it.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "support/scripted_console.h"

int main(int argc, char** argv) {
  if (argc != 3 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: unpack_run DIRECTORY DOS_PATH_OF_ARCHIVE\n");
    return 2;
  }
  const std::string archive = argv[2];
  RunProgram(Text{archive.data(), static_cast<uint16_t>(archive.size())}, TextOf(""));
  // A failed unpacking may not pass for a fast one.
  const std::vector<std::string> rows = ScreenRows(ScriptedScreen());
  for (const std::string& row : rows)
    if (row.rfind("Cannot unpack", 0) == 0) {
      std::fprintf(stderr, "unpack_run: %s\n", row.c_str());
      return 1;
    }
  return 0;
}
