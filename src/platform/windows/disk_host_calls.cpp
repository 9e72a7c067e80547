// File system calls through the Windows API, with the code page 437 conversion of their names.
#include "platform/windows/disk_host_calls.h"

#include <windows.h>

#include <cstddef>
#include <iterator>
#include <vector>

namespace {

// Carries out file system calls on code page 437 paths and turns each failure into a SystemError.
// Paths widen through WideOf, and names the system gives back narrow through NarrowOf. Work on a
// file runs through a handle that one of the opening functions hands out and HostClose ends; the
// rights and sharing chosen at the open decide what later calls may do with it. Renaming or
// deleting by handle needs one opened with DELETE, as HostCreateNew and HostOpenToMove do. No
// state is kept here between calls, but the current directory belongs to the whole process.
constexpr UINT kDosCodePage = 437;

// GetLastError is read at once, before another system call can overwrite the code.
SystemError Result(BOOL succeeded) {
  return succeeded ? SystemError::kNone : SystemErrorOf(GetLastError());
}

// Measures first, then converts. The measuring call also reports whether a character had to be
// replaced by the default one, so `text` is left untouched when the name has no exact form in the
// code page.
bool NarrowOf(const std::wstring& wide, std::string* text) {
  if (wide.empty()) return false;
  BOOL unmapped = FALSE;
  const int length =
      WideCharToMultiByte(kDosCodePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                          static_cast<int>(wide.size()), nullptr, 0, nullptr, &unmapped);
  if (length <= 0 || unmapped) return false;
  text->resize(static_cast<size_t>(length));
  WideCharToMultiByte(kDosCodePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                      static_cast<int>(wide.size()), text->data(), length, nullptr, nullptr);
  return true;
}

// Others may read a file while it is open, never write it; one being written may also be renamed,
// by the layer itself once it is complete.
SystemError Open(const std::string& path, DWORD access, DWORD disposition, HostHandle* handle) {
  // DELETE sharing is what lets a second handle, such as one from HostOpenToMove, rename the file
  // while its writer is still open. A file opened only to read stays under its name until closed.
  const DWORD sharing =
      access & GENERIC_WRITE ? FILE_SHARE_READ | FILE_SHARE_DELETE : FILE_SHARE_READ;
  const HANDLE opened = CreateFileW(WideOf(path).c_str(), access, sharing, nullptr, disposition,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return SystemErrorOf(GetLastError());
  *handle = opened;
  return SystemError::kNone;
}

// The directory that holds the entry `path` names ("X:\" for an entry of the root).
std::string DirectoryOf(const std::string& path) {
  // For "C:\BBS\LORD" the last backslash is at 6, giving "C:\BBS". For "C:\LORD" it is at 2, and a
  // cut there would leave "C:", the drive's current directory, so three characters are kept.
  const size_t last = path.rfind('\\');
  return path.substr(0, last < 3 ? 3 : last);
}

SystemError SyncDirectory(const std::string& path) {
  // Opening a directory takes FILE_FLAG_BACKUP_SEMANTICS, and FlushFileBuffers takes write access.
  // One that cannot be opened this way is left unflushed and answered with kNone.
  const HANDLE directory = CreateFileW(WideOf(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return SystemError::kNone;
  // The error is taken before CloseHandle, which could change the system's last code.
  SystemError error = Result(FlushFileBuffers(directory));
  CloseHandle(directory);
  return error == SystemErrorOf(ERROR_INVALID_FUNCTION) ||
                 error == SystemErrorOf(ERROR_ACCESS_DENIED)
             ? SystemError::kNone
             : error;
}

}  // namespace

std::wstring WideOf(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  // MultiByteToWideChar reports a length of 0 as an error, so an empty text skips it and stays
  // empty.
  if (!text.empty())
    MultiByteToWideChar(kDosCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        static_cast<int>(wide.size()));
  return wide;
}

uint32_t HostDrives() {
  return GetLogicalDrives();
}

bool HostCurrentDirectory(std::string* path) {
  std::wstring wide(GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
  // The directory can change between the two calls. If the new name no longer fits, the call
  // returns the size needed, which is at least the buffer's size, and the half-made answer is
  // dropped.
  if (length == 0 || length >= wide.size()) return false;
  wide.resize(length);
  // A network directory such as "\\host\share" converts well but has no drive letter, so it is
  // refused here.
  return NarrowOf(wide, path) && path->size() >= 3 && (*path)[1] == ':' && (*path)[2] == '\\';
}

// Tells why HostCurrentDirectory failed: only a failed conversion gives false. A directory that
// could not be read gives true, as does a network path whose characters all convert.
bool HostCurrentDirectoryInCodePage() {
  std::wstring wide(GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
  std::string path;
  return length == 0 || length >= wide.size() || NarrowOf(wide.substr(0, length), &path);
}

bool HostDriveDirectory(char drive, std::string* path) {
  // As long as the system makes it: paths longer than MAX_PATH where it allows them.
  const wchar_t relative[3] = {static_cast<wchar_t>(drive), L':', L'\0'};
  std::wstring wide(GetFullPathNameW(relative, 0, nullptr, nullptr), L'\0');
  const DWORD length =
      GetFullPathNameW(relative, static_cast<DWORD>(wide.size()), wide.data(), nullptr);
  if (length == 0 || length >= wide.size()) return false;
  wide.resize(length);
  return NarrowOf(wide, path);
}

SystemError HostSetCurrentDirectory(const std::string& path) {
  return Result(SetCurrentDirectoryW(WideOf(path).c_str()));
}

SystemError HostAttributes(const std::string& path, uint32_t* attributes) {
  const DWORD found = GetFileAttributesW(WideOf(path).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so it must be caught before a caller tests single
  // bits.
  if (found == INVALID_FILE_ATTRIBUTES) return SystemErrorOf(GetLastError());
  *attributes = found;
  return SystemError::kNone;
}

SystemError HostMakeDirectory(const std::string& path) {
  return Result(CreateDirectoryW(WideOf(path).c_str(), nullptr));
}

SystemError HostSyncDirectoriesOf(const std::string& first, const std::string& second) {
  const std::string directory = DirectoryOf(first);
  const SystemError error = SyncDirectory(directory);
  // Entries of one directory need a single flush. The comparison is by bytes, so two spellings of
  // one directory only cost a second flush. An error from the first ends the call before the
  // second is tried.
  if (error != SystemError::kNone || DirectoryOf(second) == directory) return error;
  return SyncDirectory(DirectoryOf(second));
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy and
// a delete.
SystemError HostRenameReplacing(const std::string& from, const std::string& to) {
  return Result(MoveFileExW(WideOf(from).c_str(), WideOf(to).c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

SystemError HostFindEntry(const std::string& path, uint32_t* attributes, std::string* name) {
  WIN32_FIND_DATAW found;
  // The search is used for the spelling stored on the disk, which the attribute call does not
  // give. The API reads * and ? in the last name as wildcards, so `path` must hold neither.
  const HANDLE search = FindFirstFileExW(WideOf(path).c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return SystemErrorOf(GetLastError());
  FindClose(search);
  *attributes = found.dwFileAttributes;
  // A name outside the code page is answered with the last part of `path`, as the caller spelled
  // it.
  if (!NarrowOf(found.cFileName, name)) *name = path.substr(path.rfind('\\') + 1);
  return SystemError::kNone;
}

bool HostSameEntry(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION information[2];
  const std::string* paths[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    // Access 0 asks only for the entry's data, not its content, so other programs' open handles
    // rarely hinder it. Backup semantics admits directories, and the reparse flag compares links
    // themselves.
    const HANDLE entry = CreateFileW(
        WideOf(*paths[i]).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (entry == INVALID_HANDLE_VALUE) return false;
    const BOOL known = GetFileInformationByHandle(entry, &information[i]);
    CloseHandle(entry);
    if (!known) return false;
  }
  // File numbers are unique only within a volume, so the volume's serial must match as well.
  return information[0].dwVolumeSerialNumber == information[1].dwVolumeSerialNumber &&
         information[0].nFileIndexHigh == information[1].nFileIndexHigh &&
         information[0].nFileIndexLow == information[1].nFileIndexLow;
}

SystemError HostOpenExisting(const std::string& path, bool forWriting, HostHandle* handle) {
  return Open(path, forWriting ? GENERIC_WRITE : GENERIC_READ, OPEN_EXISTING, handle);
}

// Windows checks sharing in both directions: this open must allow the write and DELETE rights the
// writer already holds, or it fails with a sharing violation.
SystemError HostOpenBesideOwnWriter(const std::string& path, HostHandle* handle) {
  const HANDLE opened = CreateFileW(WideOf(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return SystemErrorOf(GetLastError());
  *handle = opened;
  return SystemError::kNone;
}

SystemError HostCreateNew(const std::string& path, HostHandle* handle) {
  // The right to rename it too: it takes its name, or is removed, through this handle.
  return Open(path, GENERIC_WRITE | DELETE, CREATE_NEW, handle);
}

// A device or pipe gives kNone with `onDisk` false and `attributes` unset, so look at `onDisk`
// first.
SystemError HostFileKind(HostHandle handle, bool* onDisk, uint32_t* attributes) {
  BY_HANDLE_FILE_INFORMATION information;
  *onDisk = GetFileType(handle) == FILE_TYPE_DISK;
  if (!*onDisk) return SystemError::kNone;
  if (!GetFileInformationByHandle(handle, &information)) return SystemErrorOf(GetLastError());
  *attributes = information.dwFileAttributes;
  return SystemError::kNone;
}

SystemError HostIdentityOf(HostHandle handle, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return SystemErrorOf(GetLastError());
  identity->volume = information.dwVolumeSerialNumber;
  // The cast comes before the shift because moving a 32-bit value by 32 is undefined. High 1 and
  // low 2 give 0x100000002.
  identity->index =
      static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
  return SystemError::kNone;
}

SystemError HostFileSize(HostHandle handle, uint64_t* size) {
  LARGE_INTEGER length;
  if (!GetFileSizeEx(handle, &length)) return SystemErrorOf(GetLastError());
  *size = static_cast<uint64_t>(length.QuadPart);
  return SystemError::kNone;
}

// Counts from the start of the file. A position past the end is accepted, and the file grows only
// when something is written there.
SystemError HostSeek(HostHandle handle, uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return Result(SetFilePointerEx(handle, distance, nullptr, FILE_BEGIN));
}

SystemError HostRead(HostHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  DWORD read = 0;
  // `count` is at most 65535, so the number of bytes read fits `got` without loss.
  const SystemError error = Result(ReadFile(handle, into, count, &read, nullptr));
  *got = static_cast<uint16_t>(read);
  return error;
}

SystemError HostWrite(HostHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken) {
  DWORD written = 0;
  const SystemError error = Result(WriteFile(handle, bytes, count, &written, nullptr));
  *taken = static_cast<uint16_t>(written);
  return error;
}

SystemError HostFlush(HostHandle handle) {
  return Result(FlushFileBuffers(handle));
}

SystemError HostSetWriteTime(HostHandle handle, const CalendarTime& local) {
  // The day of the week and the milliseconds stay 0; the conversion ignores the first.
  SYSTEMTIME wall = {};
  wall.wYear = static_cast<WORD>(local.year);
  wall.wMonth = static_cast<WORD>(local.month);
  wall.wDay = static_cast<WORD>(local.day);
  wall.wHour = static_cast<WORD>(local.hour);
  wall.wMinute = static_cast<WORD>(local.minute);
  wall.wSecond = static_cast<WORD>(local.second);
  SYSTEMTIME universal;
  FILETIME written;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &wall, &universal) ||
      !SystemTimeToFileTime(&universal, &written))
    return SystemErrorOf(GetLastError());
  // The null arguments leave the creation and last access times as they are.
  return Result(SetFileTime(handle, nullptr, nullptr, &written));
}

void HostClose(HostHandle handle) {
  CloseHandle(handle);
}

SystemError HostOpenToMove(const std::string& path, bool toGiveSecurity, HostHandle* handle) {
  // No right to read or write the data, so a handle of the file's writer that shares only its
  // renaming does not stand in the way. The rights to give an owner and an access list are asked
  // for as far as the system grants them.
  constexpr DWORD kMove = DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES;
  constexpr DWORD kAccesses[] = {kMove | WRITE_DAC | WRITE_OWNER, kMove | WRITE_DAC, kMove};
  SystemError error = SystemError::kNone;
  const size_t last = std::size(kAccesses) - 1;  // the move alone
  // Goes from the widest rights to the narrowest. Only a refusal of rights moves on to the next
  // set; a missing file or a sharing violation would meet each set alike, so it ends the loop.
  for (size_t i = toGiveSecurity ? 0 : last; i <= last; ++i) {
    const HANDLE opened = CreateFileW(
        WideOf(path).c_str(), kAccesses[i], FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened != INVALID_HANDLE_VALUE) {
      *handle = opened;
      return SystemError::kNone;
    }
    error = SystemErrorOf(GetLastError());
    if (error != SystemErrorOf(ERROR_ACCESS_DENIED)) break;
  }
  return error;
}

// Only marks the entry, through a handle with DELETE access; HostClose must follow for it to go.
SystemError HostDeleteOpened(HostHandle handle) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return Result(
      SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition));
}

SystemError HostRenameOpened(HostHandle handle, const std::string& to, bool replacing) {
  // The new name in the system's own form, "\??\X:\...".
  const std::wstring name = L"\\??\\" + WideOf(to);
  // In a 64-bit build the name starts at byte 20. "C:\A" becomes 8 characters with the prefix, so
  // 20 + 9 * 2 = 38 bytes, rounded up to five 8-byte words. Those words give the structure its
  // alignment, and their zeros supply the closing null and an empty RootDirectory.
  const size_t bytes = offsetof(FILE_RENAME_INFO, FileName) + (name.size() + 1) * sizeof(wchar_t);
  std::vector<uint64_t> buffer((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
  FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = replacing ? TRUE : FALSE;
  // Counted in bytes and without the closing null: 16 for those 8 characters.
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  name.copy(rename->FileName, name.size());
  return Result(
      SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(bytes)));
}
