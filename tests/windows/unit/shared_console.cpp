// Stands in for cmd in the end-to-end tests (wine's own cmd ends at Ctrl-C): runs the program
// named by its argument on the console it shares with it, with the standard handles it has,
// passes over Ctrl-C and Ctrl-Break meanwhile as cmd does while a program runs, and ends with
// that program's exit status.
#include <windows.h>

#include <string>

namespace {

BOOL WINAPI PassOver(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 126;
  SetConsoleCtrlHandler(PassOver, TRUE);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  std::wstring line = std::wstring(L"\"") + argv[1] + L"\"";
  if (!CreateProcessW(argv[1], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &started))
    return 127;
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  return static_cast<int>(status);
}
