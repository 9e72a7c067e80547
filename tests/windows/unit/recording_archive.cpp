// The test archive of the dialogue tests on Windows (recording_archive.h): its directory as the
// file system spells it, links and substituted drives resolved, then its argument count.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

// The directory the final path names, on the drive a substituted drive stands for (wine names a
// path by the substituted drive, Windows by the drive beneath).
std::string Resolved(const char* finalPath) {
  if (std::strncmp(finalPath, "\\\\?\\", 4) == 0) finalPath += 4;
  const std::string path = finalPath;
  char target[MAX_PATH] = {};
  if (path.size() < 2 || path[1] != ':' ||
      QueryDosDeviceA(path.substr(0, 2).c_str(), target, MAX_PATH) == 0 ||
      std::strncmp(target, "\\??\\", 4) != 0)
    return path;
  std::string beneath = target + 4;
  if (!beneath.empty() && beneath.back() == '\\') beneath.pop_back();
  return beneath + path.substr(2);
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
