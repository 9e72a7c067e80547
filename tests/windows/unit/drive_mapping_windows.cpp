// Further drive letters for tests on Windows: the system's own mapping of a letter to a directory
// (DefineDosDevice, as SUBST makes), remembered in the temporary folder until it is taken back.
// Wine's file layer reaches a drive only through a link in its prefix's dosdevices/, so under
// wine that link is made too, by wine's starting of a Unix program. Wine gives a file the volume
// of the drive whose root holds it, by a view of those links that each process takes again at
// most once a second; so a mapping is done when this process's view has it, or its files would
// change their volume at that second, as no substituted drive does on Windows (a file that a
// delete holds for the rename that replaces it would seem replaced by another). A drive taken
// back may leave its files on its volume for up to that second: their trees are not used again.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/windows/disk_drives.h"
#include "support/drive_mapping.h"
#include "support/temp_tree.h"
#include "windows/unit/child_setup.h"
#include "windows/unit/death_test_child.h"

namespace fs = std::filesystem;

namespace {

using UnixFileName = char*(CDECL*)(const wchar_t*);
using DosFileName = wchar_t*(CDECL*)(const char*);

std::wstring LetterOf(char letter) {
  return std::wstring(1, static_cast<wchar_t>(letter)) + L":";
}

std::string LetterText(char letter) {
  return std::string(1, letter) + ":";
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

// The DOS name wine gives the Unix path `unix` by this process's view of the drives, "" when it
// gives none.
std::wstring WineDosNameOf(const std::string& unix) {
  const auto convert = reinterpret_cast<DosFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  wchar_t* dos = convert == nullptr ? nullptr : convert(unix.c_str());
  if (dos == nullptr) return L"";
  std::wstring converted = dos;
  HeapFree(GetProcessHeap(), 0, dos);
  return converted;
}

// A drive that could not be made what the test asks: said where the test shows it, in a
// scenario's child on its standard output.
void DriveFailed(const std::string& what) {
  if (InDeathTestChild()) ChildSetupFailed(what);
  ADD_FAILURE() << what << " failed (" << GetLastError() << ")";
}

// Starts a Unix program under wine with these arguments (wine does not wait for its end). Wine
// makes no Windows process of it, and what it leaves in the process information is no handle of
// this process: it is not closed. (Closed, a thread "handle" 0x17 left there closed handle 0x14,
// the low two bits of a handle counting for nothing, which was the scenario's screen report
// file; so the screens of the scenarios with a drive mapped were lost.)
bool StartUnix(const std::wstring& program, const std::wstring& arguments) {
  std::wstring line = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION started{};
  const std::wstring file = L"Z:" + program;
  return CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &start, &started) != 0;
}

// The volume and file index of a directory, or nothing when it cannot be opened.
bool IdentityOf(const std::wstring& directory, BY_HANDLE_FILE_INFORMATION* identity) {
  const HANDLE opened =
      CreateFileW(directory.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(opened, identity) != 0;
  CloseHandle(opened);
  return known;
}

// Whether the root of `letter` is `hostDirectory`, or is gone when that is "".
bool DriveIs(char letter, const std::wstring& hostDirectory) {
  BY_HANDLE_FILE_INFORMATION root{};
  BY_HANDLE_FILE_INFORMATION wanted{};
  if (!IdentityOf(LetterOf(letter) + L"\\", &root)) return hostDirectory.empty();
  return !hostDirectory.empty() && IdentityOf(hostDirectory, &wanted) &&
         root.dwVolumeSerialNumber == wanted.dwVolumeSerialNumber &&
         root.nFileIndexHigh == wanted.nFileIndexHigh && root.nFileIndexLow == wanted.nFileIndexLow;
}

// Under wine: the prefix's link of `letter` points at `hostDirectory`, or is gone when that is "".
void SetWineLink(char letter, const std::wstring& hostDirectory) {
  wchar_t prefix[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || UnixPathOf(L"C:\\").empty()) return;
  const std::wstring link = L"\"" + std::wstring(prefix) + L"/dosdevices/" +
                            static_cast<wchar_t>(letter - 'A' + 'a') + L":\"";
  const bool started =
      hostDirectory.empty()
          ? StartUnix(L"/bin/rm", L"-f " + link)
          : StartUnix(L"/bin/ln",
                      L"-sfn \"" + fs::path(UnixPathOf(hostDirectory)).wstring() + L"\" " + link);
  if (!started) {
    DriveFailed("starting the Unix program for the link of " + LetterText(letter));
    return;
  }
  // Wine does not wait for a Unix program's end: the change is waited for on the drive itself,
  // as long as a busy machine may take to start that program.
  for (int tries = 0; tries < 3000 && !DriveIs(letter, hostDirectory); ++tries) Sleep(10);
  if (!DriveIs(letter, hostDirectory))
    DriveFailed("the prefix's link for " + LetterText(letter) + " within 30 s");
}

// Under wine: waits until this process's view of the drives names `hostDirectory` by the root of
// `letter`, so that the files under it keep the volume they have from now on.
void AwaitWineView(char letter, const std::wstring& hostDirectory) {
  const std::string unix = UnixPathOf(hostDirectory);
  if (unix.empty()) return;
  const std::wstring root = LetterOf(letter) + L"\\";
  for (int tries = 0; tries < 300 && WineDosNameOf(unix) != root; ++tries) Sleep(10);
  if (WineDosNameOf(unix) != root)
    DriveFailed("wine's view of " + LetterText(letter) + " within 3 s");
}

// Where a mapping made by a test is remembered until it is taken back: the mapped directory. The
// mapping outlives the process that made it (on Windows for the whole log-on, on wine its link).
fs::path MarkOf(char letter) {
  return fs::temp_directory_path() / (std::string("dusk-drive-") + letter);
}

}  // namespace

void MapDriveForTest(char letter, const char* hostDirectory) {
  const std::wstring directory = fs::path(hostDirectory).wstring();
  WriteFileBytes(MarkOf(letter).string(), hostDirectory);
  if (!DefineDosDeviceW(0, LetterOf(letter).c_str(), directory.c_str()))
    DriveFailed("defining " + LetterText(letter));
  SetWineLink(letter, directory);
  AwaitWineView(letter, directory);
  // The drive's current directory is its root, whatever the layer remembered of the letter.
  SetDriveDirectory(letter, LetterText(letter) + "\\");
  // For the test archive, started by the installer: wine names its directory by this drive.
  const std::wstring variable = L"DUSKTEST_DRIVE_" + std::wstring(1, static_cast<wchar_t>(letter));
  SetEnvironmentVariableW(variable.c_str(), directory.c_str());
}

void ResetDrivesForTest() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!PathExists(MarkOf(letter).string())) continue;
    const std::wstring directory = fs::path(FileBytes(MarkOf(letter).string())).wstring();
    if (!DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE,
                          LetterOf(letter).c_str(), directory.c_str()))
      DriveFailed("taking back " + LetterText(letter));
    SetWineLink(letter, L"");
    fs::remove(MarkOf(letter));
  }
  StartDrives();
}
