// Directories, drives and file handles through DOS (int 21h).
#include "platform/disk_services.h"

#include "platform/dos/dos_call.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/error_handling.h"

namespace {

constexpr DosCode kPathNotFound = 3;
constexpr DosCode kNoSuchDrive = 15;

// A DOS call that takes one name in DS:DX.
DosCode CallWithName(uint16_t function, Text name, DosRegisters& r) {
  DosPath path;
  if (!ToDosPath(name, path)) return kPathNotFound;
  r.ax = function;
  r.dx = OffsetOf(path.bytes);
  return ResultOf(CallDos(&r), r);
}

DosCode CallWithName(uint16_t function, Text name) {
  DosRegisters r{};
  return CallWithName(function, name, r);
}

// Selects the drive (0 = A:) and tells whether DOS really made it current.
bool SelectDrive(uint8_t drive) {
  DosRegisters r{};
  r.ax = 0x0E00;
  r.dx = drive;
  CallDos(&r);
  r.ax = 0x1900;
  CallDos(&r);
  return (r.ax & 0xFF) == drive;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

DosCode ChangeDirectory(Text path) {
  if (path.length == 0) return 0;
  if (path.length >= 2 && path.bytes[1] == ':') {
    if (!IsLetter(path.bytes[0]) || !SelectDrive(UpperCase(path.bytes[0]) - 'A'))
      return kNoSuchDrive;
    if (path.length == 2) return 0;
  }
  return CallWithName(0x3B00, path);
}

DosCode MakeDirectory(Text path) {
  return CallWithName(0x3900, path);
}

DosCode OpenFile(Text name, FileHandle* handle) {
  DosRegisters r{};
  DosCode code = CallWithName(0x3D00, name, r);
  if (code == 0) *handle = r.ax;
  return code;
}

DosCode CreateFile(Text name, FileHandle* handle) {
  DosRegisters r{};
  r.cx = 0;  // normal attributes
  DosCode code = CallWithName(0x3C00, name, r);
  if (code == 0) *handle = r.ax;
  return code;
}

DosCode ReadFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  DosRegisters r{0x3F00, handle, count, OffsetOf(into), 0, 0};
  DosCode code = ResultOf(CallDos(&r), r);
  *got = code == 0 ? r.ax : 0;
  return code;
}

// A write of no bytes would cut the file at its current position, so none is handed to DOS.
DosCode WriteFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken) {
  *taken = 0;
  if (count == 0) return 0;
  DosRegisters r{0x4000, handle, count, OffsetOf(bytes), 0, 0};
  DosCode code = ResultOf(CallDos(&r), r);
  if (code == 0) *taken = r.ax;
  return code;
}

DosCode CloseFile(FileHandle handle) {
  DosRegisters r{0x3E00, handle, 0, 0, 0, 0};
  return ResultOf(CallDos(&r), r);
}

DosCode DeleteFile(Text name) {
  return CallWithName(0x4100, name);
}

DosCode RenameFile(Text name, Text newName) {
  DosPath target;
  if (!ToDosPath(newName, target)) return kPathNotFound;
  DosRegisters r{};
  r.di = OffsetOf(target.bytes);  // ES:DI, and ES is our segment
  return CallWithName(0x5600, name, r);
}
