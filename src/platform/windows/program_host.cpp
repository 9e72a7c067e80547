// Starting a program and waiting for it through the Windows API.
#include "platform/windows/program_host.h"

#include <windows.h>

#include "platform/windows/disk_host_calls.h"

bool HostStartAndWait(const std::string& path, const std::string& commandLine) {
  const std::wstring application = WideOf(path);
  // The path is quoted so that one with spaces stays a single argument, and `line` is a writable
  // string because CreateProcessW may alter the buffer it is given.
  std::wstring line = L"\"" + application + L"\"";
  if (!commandLine.empty()) line += L" " + WideOf(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started))
    return false;
  // The exit status is not read: true means only that the program started.
  WaitForSingleObject(started.hProcess, INFINITE);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}
