// The test archive of the dialogue tests on Windows (recording_archive.h): its directory as the
// file system spells it, links and substituted drives resolved, then its argument count.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

// The directory the final path names, on the drive a test's mapped drive stands for: Windows names
// it by the drive beneath already, wine by the mapped drive, which the tests' mapping leaves in
// the environment as DUSKTEST_DRIVE_X (wine keeps a drive's definition in the defining process).
std::string Resolved(const char* finalPath) {
  if (std::strncmp(finalPath, "\\\\?\\", 4) == 0) finalPath += 4;
  const std::string path = finalPath;
  char beneath[MAX_PATH] = {};
  if (path.size() < 2 || path[1] != ':') return path;
  const std::string variable = std::string("DUSKTEST_DRIVE_") + path[0];
  const DWORD length = GetEnvironmentVariableA(variable.c_str(), beneath, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return path;
  std::string root = beneath;
  if (!root.empty() && root.back() == '\\') root.pop_back();
  return root + path.substr(2);
}

int main(int argc, char**) {
  const HANDLE here = CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  char directory[MAX_PATH] = {};
  if (here == INVALID_HANDLE_VALUE ||
      GetFinalPathNameByHandleA(here, directory, MAX_PATH, FILE_NAME_NORMALIZED) == 0)
    return 1;
  FILE* record = std::fopen("ZIPRAN.TXT", "wb");
  if (record == nullptr) return 1;
  std::fprintf(record, "%s\n%d\n", Resolved(directory).c_str(), argc - 1);
  return std::fclose(record) == 0 ? 0 : 1;
}
