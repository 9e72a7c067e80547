// The file system through the Windows API, seen without <windows.h>. Paths are full DOS paths
// ("C:\BBS\LORD") in code page 437, converted to the system's UTF-16 here and nowhere else.
// Each call gives SystemError::kNone or the system's error code, for disk_errors to translate.
#pragma once

#include <cstdint>
#include <string>

#include "platform/native/dos_date_time.h"

using HostHandle = void*;
// What a call of the system gives: kNone, or the system's error code. A type of its own, so the
// layer above the calls neither reads the code nor takes it for a DOS code: it hands it to
// DosCodeOfSystemError.
enum class SystemError : uint32_t { kNone = 0 };

// The error code a call of the system met, for the files that make those calls.
constexpr SystemError SystemErrorOf(uint32_t code) {
  return static_cast<SystemError>(code);
}

// The attribute bits of the file system (fixed numbers of the API).
constexpr uint32_t kReadOnlyAttribute = 0x0001;
constexpr uint32_t kDirectoryAttribute = 0x0010;
constexpr uint32_t kReparsePointAttribute = 0x0400;

// An entry of these attributes stands in the place of a file: no directory, link or junction.
inline bool InPlaceOfAFile(uint32_t attributes) {
  return (attributes & (kDirectoryAttribute | kReparsePointAttribute)) == 0;
}

// Bit 0 for A: to bit 25 for Z:.
uint32_t HostDrives();
// The process's current directory; false when it is not "X:\..." in code page 437.
bool HostCurrentDirectory(std::string* path);
// False when the current directory's name holds a character code page 437 lacks.
bool HostCurrentDirectoryInCodePage();
// The system's current directory of `drive`, as the process would reach it by "X:".
bool HostDriveDirectory(char drive, std::string* path);
SystemError HostSetCurrentDirectory(const std::string& path);

SystemError HostAttributes(const std::string& path, uint32_t* attributes);
SystemError HostMakeDirectory(const std::string& path);
// Replaces a file `to`; durable when it returns.
SystemError HostRenameReplacing(const std::string& from, const std::string& to);
// The entries of the directories that hold `first` and `second` on the disk. A file system that
// offers no flush of a directory (it writes them through itself) answers 0.
SystemError HostSyncDirectoriesOf(const std::string& first, const std::string& second);

// The entry's attributes and its last name as the file system spells it.
SystemError HostFindEntry(const std::string& path, uint32_t* attributes, std::string* name);
// True when both paths reach one existing entry (by volume and file number).
bool HostSameEntry(const std::string& first, const std::string& second);

// Which file an open handle holds: the same for every name of one file.
struct FileIdentity {
  uint32_t volume;
  uint64_t index;
};

// Opens the entry itself, never what a link or junction leads to.
SystemError HostOpenExisting(const std::string& path, bool forWriting, HostHandle* handle);
// Opens to read a file that this layer itself holds open to write: its writer is let be, and
// may still rename it.
SystemError HostOpenBesideOwnWriter(const std::string& path, HostHandle* handle);
// Fails with the system's "exists" when the name is taken, whatever by. Opened to write, rename
// and delete.
SystemError HostCreateNew(const std::string& path, HostHandle* handle);
// A file on a disk (not a device or pipe) and its attributes.
SystemError HostFileKind(HostHandle handle, bool* onDisk, uint32_t* attributes);
SystemError HostIdentityOf(HostHandle handle, FileIdentity* identity);
SystemError HostFileSize(HostHandle handle, uint64_t* size);
SystemError HostSeek(HostHandle handle, uint64_t offset);
SystemError HostRead(HostHandle handle, uint8_t* into, uint16_t count, uint16_t* got);
SystemError HostWrite(HostHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken);
SystemError HostFlush(HostHandle handle);
// Sets the file's last write to this local time (the zone's rule for that day decides).
SystemError HostSetWriteTime(HostHandle handle, const CalendarTime& local);
void HostClose(HostHandle handle);

// Opens the entry itself (file or directory) to rename or delete it; `toGiveSecurity` asks also
// for what giving it an owner, group and access list takes.
SystemError HostOpenToMove(const std::string& path, bool toGiveSecurity, HostHandle* handle);
// The opened entry goes when its handle closes.
SystemError HostDeleteOpened(HostHandle handle);
// Renames the opened entry to `to`, never replacing it.
SystemError HostRenameOpened(HostHandle handle, const std::string& to, bool replacing);

// Code page 437 to UTF-16; every byte has its character.
std::wstring WideOf(const std::string& text);
