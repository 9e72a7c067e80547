// The layer's unpacking of a self-unpacking archive as a process of its own, so the benchmark can
// take its time and peak memory: unpack_run DOS_PATH_OF_ARCHIVE, run in the directory to fill.
// The archive is run as the installer runs it; the host cannot start it, so the layer unpacks it.
#include <cstdio>
#include <string>

#include "platform/disk_services.h"
#include "support/scripted_console.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: unpack_run DOS_PATH_OF_ARCHIVE\n");
    return 2;
  }
  const std::string archive = argv[1];
  RunProgram(Text{archive.data(), static_cast<uint16_t>(archive.size())}, TextOf(""));
  // The last line shown, so a failed unpacking cannot pass for a fast one.
  const std::vector<std::string> rows = ScreenRows(ScriptedScreen());
  for (const std::string& row : rows)
    if (row.rfind("Cannot unpack", 0) == 0) {
      std::fprintf(stderr, "unpack_run: %s\n", row.c_str());
      return 1;
    }
  return 0;
}
