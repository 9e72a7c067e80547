// A Windows console program for the installer to start in the archive's place: it writes two
// lines on the console and leaves STARTED.TXT in its current directory, holding its argument
// count and that directory.
#include <windows.h>

#include <cstdio>

int main(int argc, char**) {
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD written = 0;
  const char lines[] = "A Windows program ran\r\nand wrote two lines\r\n";
  WriteConsoleA(console, lines, sizeof lines - 1, &written, nullptr);
  char directory[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, directory);
  if (FILE* file = std::fopen("STARTED.TXT", "wb")) {
    std::fprintf(file, "%d %s", argc, directory);
    std::fclose(file);
  }
  return 0;
}
