// Directories, drives and file handles through DOS (int 21h).
#include "platform/backend.h"
#include "platform/dos/disk_path.h"
#include "platform/dos/dos_call.h"

namespace {

// A DOS call that takes one name in DS:DX; `bx` goes in BX and DI.
DosReply CallWithName(uint16_t function, Text name, uint16_t bx = 0) {
  DosPath path;
  if (!ToDosPath(name, path)) return DosReply{0, kPathNotFound};
  return DosCall(function, OffsetOf(path.bytes), 0, bx);  // CX 0: normal attributes
}

// Selects the drive (0 = A:) and tells whether DOS really made it current.
bool SelectDrive(uint8_t drive) {
  DosCallForValue(0x0E00, drive);
  return DosCallForValue(0x1900) == drive;
}

DosCode OpenWith(uint16_t function, Text name, FileHandle* handle) {
  const DosReply reply = CallWithName(function, name);
  if (reply.code == 0) *handle = reply.ax;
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
  if (path.length == 0) return 0;
  if (path.length >= 2 && path.bytes[1] == ':') {
    const uint8_t drive = static_cast<uint8_t>((path.bytes[0] | 0x20) - 'a');  // A or a: 0
    if (drive >= 26 || !SelectDrive(drive)) return kInvalidDrive;
    if (path.length == 2) return 0;
  }
  return CallWithName(0x3B00, path).code;
}

DosCode MakeDirectory(Text path) {
  return CallWithName(0x3900, path).code;
}

DosCode OpenFileToRead(Text name, FileHandle* handle) {
  return OpenWith(0x3D00, name, handle);
}

DosCode CreateFile(Text name, FileHandle* handle) {
  return OpenWith(0x3C00, name, handle);
}

DosCode ReadFromFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  return Transfer(0x3F00, handle, into, count, got);
}

// A write of no bytes would cut the file at its current position, so none is handed to DOS.
DosCode WriteToFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken) {
  *taken = 0;
  if (count == 0) return 0;
  return Transfer(0x4000, handle, bytes, count, taken);
}

DosCode CloseFile(FileHandle handle) {
  return DosCall(0x3E00, 0, 0, handle).code;
}

DosCode DeleteFile(Text name) {
  return CallWithName(0x4100, name).code;
}

DosCode RenameFile(Text name, Text newName) {
  DosPath target;
  if (!ToDosPath(newName, target)) return kPathNotFound;
  return CallWithName(0x5600, name, OffsetOf(target.bytes)).code;  // ES:DI, ES is our segment
}
