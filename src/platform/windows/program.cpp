// The program role's side on Windows (native/program.cpp holds the rest): the file exactly as
// named, in the current directory, while the installer waits and the console is the program's.
// 64-bit Windows starts no DOS program and reports one as it reports a missing file, so an MZ
// program without a Windows header is known by that header before any start and left to the
// shared unpacker, as is a file that cannot be started (the unpacker passes over anything but a
// DOS program). A file the disk role may not open to read is not started.
#include <string>

#include "platform/backend.h"
#include "platform/native/native_host.h"
#include "platform/native/program_start.h"
#include "platform/windows/disk_drives.h"
#include "platform/windows/disk_host_calls.h"
#include "platform/windows/disk_replacement.h"
#include "platform/windows/program_host.h"

namespace {

constexpr uint16_t kNewHeaderPointer = 0x3C;  // where an MZ header keeps its new header's place

bool ReadAt(FileHandle file, uint64_t offset, uint8_t* into, uint16_t count) {
  uint16_t got = 0;
  return SeekFile(file, offset) == kSuccess && ReadFromFile(file, into, count, &got) == kSuccess &&
         got == count;
}

// An MZ header with no Windows ("PE") header where it points.
bool HasDosHeader(FileHandle file) {
  uint8_t magic[4] = {};
  uint8_t pointer[4] = {};
  bool dos = ReadAt(file, 0, magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
  if (dos && ReadAt(file, kNewHeaderPointer, pointer, 4)) {
    const uint32_t at =
        pointer[0] | pointer[1] << 8 | pointer[2] << 16 | uint32_t{pointer[3]} << 24;
    dos = !(ReadAt(file, at, magic, 4) && magic[0] == 'P' && magic[1] == 'E' && magic[2] == 0 &&
            magic[3] == 0);
  }
  return dos;
}

// False when it could not be started.
bool StartAndWait(const std::string& path, Text commandLine) {
  LendConsole();
  const bool started = HostStartAndWait(path, std::string(commandLine.bytes, commandLine.length));
  ReclaimConsole();
  return started;
}

}  // namespace

HeldProgram HoldProgram(Text path, FileHandle* file) {
  // A run ends what a delete began, whether or not there is a program to start.
  SettleDisk();
  FullPath full;
  uint32_t attributes = 0;
  if (FullPathOf(path, &full) != kSuccess ||
      HostAttributes(full.path, &attributes) != SystemError::kNone)
    return HeldProgram::kMissing;
  if (attributes & kDirectoryAttribute) return HeldProgram::kRefused;
  // Opened as the disk role opens a file to read (the trust rule included), and held, shared
  // for reading alone, while it runs, so no other file takes its name after the check.
  return OpenFileToRead(path, file) == kSuccess ? HeldProgram::kHeld : HeldProgram::kRefused;
}

bool StartHeldProgram(Text path, FileHandle file, Text commandLine) {
  FullPath full;
  return FullPathOf(path, &full) == kSuccess && !HasDosHeader(file) &&
         StartAndWait(full.path, commandLine);
}

// Each disk call of this host settles what it needs itself.
void EndHeldProgram() {}
