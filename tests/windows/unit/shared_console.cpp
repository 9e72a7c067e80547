// Stands in for cmd in the end-to-end tests (wine's own cmd ends at Ctrl-C): runs the program
// named by its argument on the console it shares with it, with the standard handles it has,
// passes over Ctrl-C and Ctrl-Break meanwhile as cmd does while a program runs, and ends with
// that program's exit status. A second argument, an attribute in hexadecimal, is first given to
// every cell of the console and to its text, as a "color" command of cmd would.
#include <windows.h>

#include <string>

namespace {

BOOL WINAPI PassOver(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

void Colour(const wchar_t* hexadecimal) {
  const HANDLE output = GetStdHandle(STD_ERROR_HANDLE);
  const WORD attribute = static_cast<WORD>(wcstoul(hexadecimal, nullptr, 16));
  CONSOLE_SCREEN_BUFFER_INFO buffer;
  if (!GetConsoleScreenBufferInfo(output, &buffer)) return;
  DWORD filled = 0;
  FillConsoleOutputAttribute(output, attribute, buffer.dwSize.X * buffer.dwSize.Y, COORD{0, 0},
                             &filled);
  SetConsoleTextAttribute(output, attribute);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) return 126;
  if (argc == 3) Colour(argv[2]);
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
