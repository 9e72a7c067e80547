// Directories, drives and file handles through DOS (int 21h).
#include "platform/backend.h"
#include "platform/dos/disk_path.h"
#include "platform/dos/dos_call.h"

namespace {

// The int 21h functions, as AX with AL 0, by the FreeDOS kernel's names for them.
constexpr uint16_t kSetDefaultDrive = 0x0E00;
constexpr uint16_t kGetDefaultDrive = 0x1900;
constexpr uint16_t kDosCreateDirectory = 0x3900;
constexpr uint16_t kDosChangeDirectory = 0x3B00;
constexpr uint16_t kDosCreateFile = 0x3C00;
constexpr uint16_t kDosOpen = 0x3D00;  // AL 0: read only
constexpr uint16_t kDosClose = 0x3E00;
constexpr uint16_t kDosRead = 0x3F00;
constexpr uint16_t kDosWrite = 0x4000;
constexpr uint16_t kDosDeleteFile = 0x4100;
constexpr uint16_t kDosRename = 0x5600;

// A DOS call that takes one name in DS:DX; `bx` goes in BX and DI.
DosReply CallWithName(uint16_t function, Text name, uint16_t bx = 0) {
  DosPath path;
  if (!ToDosPath(name, path)) return DosReply{0, kPathNotFound};
  return DosCall(function, OffsetOf(path.bytes), 0, bx);  // CX 0: normal attributes
}

// Selects the drive (0 = A:) and tells whether DOS really made it current.
bool SelectDrive(uint8_t drive) {
  DosCallForValue(kSetDefaultDrive, drive);
  return DosCallForValue(kGetDefaultDrive) == drive;
}

DosCode OpenWith(uint16_t function, Text name, FileHandle* handle) {
  const DosReply reply = CallWithName(function, name);
  if (reply.code == kSuccess) *handle = reply.ax;
  return reply.code;
}

// Reads or writes; `done` tells how many bytes went, none on failure.
DosCode Transfer(uint16_t function, FileHandle handle, const void* bytes, uint16_t count,
                 uint16_t* done) {
  const DosReply reply = DosCall(function, OffsetOf(bytes), count, handle);
  *done = reply.ax;
  return reply.code;
}

}  // namespace

DosCode ChangeDirectory(Text path) {
  if (path.length == 0) return kSuccess;
  if (path.length >= 2 && path.bytes[1] == ':') {
    const uint8_t drive = static_cast<uint8_t>((path.bytes[0] | 0x20) - 'a');  // A or a: 0
    if (drive >= 26 || !SelectDrive(drive)) return kInvalidDrive;
    if (path.length == 2) return kSuccess;
  }
  return CallWithName(kDosChangeDirectory, path).code;
}

DosCode MakeDirectory(Text path) {
  return CallWithName(kDosCreateDirectory, path).code;
}

DosCode OpenFileToRead(Text name, FileHandle* handle) {
  return OpenWith(kDosOpen, name, handle);
}

DosCode CreateFile(Text name, FileHandle* handle) {
  return OpenWith(kDosCreateFile, name, handle);
}

DosCode ReadFromFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  return Transfer(kDosRead, handle, into, count, got);
}

// A write of no bytes would cut the file at its current position, so none is handed to DOS.
DosCode WriteToFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken) {
  *taken = 0;
  if (count == 0) return kSuccess;
  return Transfer(kDosWrite, handle, bytes, count, taken);
}

DosCode CloseFile(FileHandle handle) {
  return DosCall(kDosClose, 0, 0, handle).code;
}

DosCode DeleteFile(Text name) {
  return CallWithName(kDosDeleteFile, name).code;
}

DosCode RenameFile(Text name, Text newName) {
  DosPath target;
  if (!ToDosPath(newName, target)) return kPathNotFound;
  return CallWithName(kDosRename, name, OffsetOf(target.bytes)).code;  // ES:DI, ES is our segment
}
