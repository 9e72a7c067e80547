// Further drive letters for tests on Windows: the system's own mapping of a letter to a directory
// (DefineDosDevice, as SUBST makes), taken back for every letter that names a temporary tree.
// Wine's file layer reaches a drive only through a link in its prefix's dosdevices/, so under
// wine that link is made too, by wine's starting of a Unix program.
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/windows/disk_paths.h"
#include "support/drive_mapping.h"

namespace fs = std::filesystem;

namespace {

using UnixFileName = char*(CDECL*)(const wchar_t*);

std::wstring LetterOf(char letter) {
  return std::wstring(1, static_cast<wchar_t>(letter)) + L":";
}

// The Unix path of `path` when running under wine, else "".
std::string UnixPathOf(const std::wstring& path) {
  const auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* unix = convert == nullptr ? nullptr : convert(path.c_str());
  if (unix == nullptr) return "";
  std::string converted = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return converted;
}

// Runs a Unix program under wine with these arguments and waits for it.
void RunUnix(const std::wstring& program, const std::wstring& arguments) {
  std::wstring line = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION started{};
  const std::wstring file = L"Z:" + program;
  if (!CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &start, &started))
    return;
  WaitForSingleObject(started.hProcess, INFINITE);
  CloseHandle(started.hProcess);
  CloseHandle(started.hThread);
}

// Under wine: the prefix's link of `letter` points at `hostDirectory`, or is gone when that is "".
void SetWineLink(char letter, const std::wstring& hostDirectory) {
  wchar_t prefix[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || UnixPathOf(L"C:\\").empty()) return;
  const std::wstring link = L"\"" + std::wstring(prefix) + L"/dosdevices/" +
                            static_cast<wchar_t>(letter - 'A' + 'a') + L":\"";
  if (hostDirectory.empty()) {
    RunUnix(L"/bin/rm", L"-f " + link);
  } else {
    const fs::path target = UnixPathOf(hostDirectory);
    RunUnix(L"/bin/ln", L"-sfn \"" + target.wstring() + L"\" " + link);
  }
}

// Whether the system maps `letter` into the temporary folder, where the tests' trees are.
bool MappedToTempTree(char letter) {
  wchar_t targets[4 * MAX_PATH];
  if (QueryDosDeviceW(LetterOf(letter).c_str(), targets, 4 * MAX_PATH) == 0) return false;
  const std::wstring temp = fs::temp_directory_path().wstring();
  const std::wstring first = targets;
  return first.size() > 4 && first.compare(4, temp.size(), temp) == 0;
}

}  // namespace

void MapDriveForTest(char letter, const char* hostDirectory) {
  const std::wstring directory = fs::path(hostDirectory).wstring();
  DefineDosDeviceW(0, LetterOf(letter).c_str(), directory.c_str());
  SetWineLink(letter, directory);
}

void ResetDrivesForTest() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!MappedToTempTree(letter)) continue;
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, LetterOf(letter).c_str(), nullptr);
    SetWineLink(letter, L"");
  }
  StartDrives();
}
