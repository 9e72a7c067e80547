// The program role on Windows: the file exactly as named, in the current directory, while the
// installer waits and the console is the program's.
#include <string>

#include "platform/backend.h"
#include "platform/windows/console.h"
#include "platform/windows/disk_host.h"
#include "platform/windows/disk_paths.h"
#include "platform/windows/program_host.h"

namespace {

bool IsFile(const std::string& path) {
  uint32_t attributes = 0;
  return HostAttributes(path, &attributes) == 0 && !(attributes & kDirectoryAttribute);
}

}  // namespace

void RunProgram(Text path, Text commandLine) {
  FullPath full;
  if (FullPathOf(path, &full) != 0 || !IsFile(full.path)) return;
  LendScreenToProgram();
  HostStartAndWait(full.path, std::string(commandLine.bytes, commandLine.length));
  TakeScreenFromProgram();
}
