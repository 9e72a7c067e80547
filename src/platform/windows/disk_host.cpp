// File system calls through the Windows API, with the code page 437 conversion of their names.
#include "platform/windows/disk_host.h"

#include <windows.h>

namespace {

// Wraps the Windows file calls for callers that hold paths as code page 437 bytes. Paths go out
// through WideOf to the wide API, and directory names come back through NarrowOf, which refuses
// what the code page cannot hold. Functions that give a SystemError answer 0 or the code of
// GetLastError. A handle made by Open belongs to the caller until HostClose.
constexpr UINT kDosCodePage = 437;

SystemError Result(BOOL succeeded) {
  return succeeded ? 0 : GetLastError();
}

// False, with `text` untouched, for an empty string or a character that has no exact byte.
// WC_NO_BEST_FIT_CHARS keeps the system from putting in a lookalike, which would name a different
// file.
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

// While the handle lives, FILE_SHARE_READ makes another open for writing fail. The reparse flag
// opens a link itself, not its target. `handle` is set only on success.
SystemError Open(const std::string& path, DWORD access, DWORD disposition, HostHandle* handle) {
  const HANDLE opened = CreateFileW(WideOf(path).c_str(), access, FILE_SHARE_READ, nullptr,
                                    disposition, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return GetLastError();
  *handle = opened;
  return 0;
}

}  // namespace

std::wstring WideOf(const std::string& text) {
  // Code page 437 has one byte per character, so one UTF-16 unit per byte is enough.
  std::wstring wide(text.size(), L'\0');
  if (!text.empty())
    MultiByteToWideChar(kDosCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        static_cast<int>(wide.size()));
  return wide;
}

uint32_t HostDrives() {
  return GetLogicalDrives();
}

bool HostCurrentDirectory(std::string* path) {
  // The size query counts the closing null and the filling call does not: "C:\BBS" gives 7, then
  // 6. A length that reaches the buffer's size means the name did not fit.
  std::wstring wide(GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data());
  if (length == 0 || length >= wide.size()) return false;
  wide.resize(length);
  return NarrowOf(wide, path) && path->size() >= 3 && (*path)[1] == ':' && (*path)[2] == '\\';
}

bool HostDriveDirectory(char drive, std::string* path) {
  // Without a backslash "D:" is relative, so it resolves to that drive's current directory and not
  // to its root.
  const wchar_t relative[3] = {static_cast<wchar_t>(drive), L':', L'\0'};
  std::wstring wide(MAX_PATH, L'\0');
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
  if (found == INVALID_FILE_ATTRIBUTES) return GetLastError();
  *attributes = found;
  return 0;
}

SystemError HostMakeDirectory(const std::string& path) {
  return Result(CreateDirectoryW(WideOf(path).c_str(), nullptr));
}

SystemError HostDelete(const std::string& path) {
  return Result(DeleteFileW(WideOf(path).c_str()));
}

SystemError HostRenameNoReplace(const std::string& from, const std::string& to) {
  return Result(MoveFileExW(WideOf(from).c_str(), WideOf(to).c_str(), MOVEFILE_WRITE_THROUGH));
}

SystemError HostOpenExisting(const std::string& path, bool forWriting, HostHandle* handle) {
  return Open(path, forWriting ? GENERIC_WRITE : GENERIC_READ, OPEN_EXISTING, handle);
}

SystemError HostCreateNew(const std::string& path, HostHandle* handle) {
  return Open(path, GENERIC_WRITE, CREATE_NEW, handle);
}

SystemError HostFileKind(HostHandle handle, bool* onDisk, uint32_t* attributes) {
  BY_HANDLE_FILE_INFORMATION information;
  *onDisk = GetFileType(handle) == FILE_TYPE_DISK;
  if (!*onDisk) return 0;
  if (!GetFileInformationByHandle(handle, &information)) return GetLastError();
  *attributes = information.dwFileAttributes;
  return 0;
}

// Cuts at the file pointer: after 100 bytes written from the start, 100 remain.
SystemError HostTruncate(HostHandle handle) {
  return Result(SetEndOfFile(handle));
}

// At the end of a file ReadFile succeeds with 0 bytes, so `got` is 0 without an error.
SystemError HostRead(HostHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  DWORD read = 0;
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

void HostClose(HostHandle handle) {
  CloseHandle(handle);
}
