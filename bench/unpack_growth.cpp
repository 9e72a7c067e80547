// How the native unpacking grows with an archive's members and with the depth of their tree:
// archives of many members in one directory and of one member deep down, each unpacked by
// unpack_run in a fresh directory with 64 descriptors, its wall time printed per member or per
// level beside the whole.
// Usage: unpack_growth [WORK_DIRECTORY]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/stored_zip.h"
#include "support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

// An archive of stored members, each holding its own name; written here, since no tree on the
// disk could hold a path of 16,000 levels for zip to read.
void WriteArchive(const fs::path& archive, const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> members;
  for (const std::string& name : names) members.emplace_back(name, name);
  WriteFileBytes(archive.string(), StoredSelfUnpackingArchive(members));
}

// Removes what `directory` holds, however deep, walking by descriptor.
void EmptyDirectory(int directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd/" + std::to_string(directory)))
    names.push_back(entry.path().filename().string());
  for (const std::string& name : names) {
    if (unlinkat(directory, name.c_str(), 0) == 0) continue;
    const int below = openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (below < 0) continue;
    EmptyDirectory(below);
    close(below);
    unlinkat(directory, name.c_str(), AT_REMOVEDIR);
  }
}

// unpack_run's wall time into a fresh `into`, with 64 descriptors.
double Unpack(const fs::path& tools, const fs::path& into) {
  fs::create_directory(into);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const rlimit few = {64, 64};
    setrlimit(RLIMIT_NOFILE, &few);
    execl((tools / "unpack_run").c_str(), "unpack_run", into.c_str(), "..\\DUSKZIP.EXE", nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "unpack_growth: unpack_run failed in %s\n", into.c_str());
    std::exit(1);
  }
  const int held = open(into.c_str(), O_RDONLY | O_DIRECTORY);
  EmptyDirectory(held);
  close(held);
  fs::remove(into);
  return seconds;
}

void PrintRow(const std::string& what, double seconds, double perUnit, const char* unit) {
  std::printf("| %-34s | %9.3f s | %8.2f us per %s\n", what.c_str(), seconds, perUnit * 1e6, unit);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  std::string pattern = (base / "duskgrowth.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("unpack_growth: mkdtemp");
    return 1;
  }
  const fs::path work = pattern, archive = work / "DUSKZIP.EXE", into = work / "INTO";
  const fs::path tools = fs::canonical("/proc/self/exe").parent_path();
  for (int members : {2048, 8192, 32768, 65534}) {
    std::vector<std::string> names;
    for (int i = 0; i < members; ++i) names.push_back("F" + std::to_string(100000 + i) + ".TXT");
    WriteArchive(archive, names);
    const double seconds = Unpack(tools, into);
    PrintRow(std::to_string(members) + " members in one directory", seconds, seconds / members,
             "member");
  }
  for (int levels : {1000, 4000, 16000}) {
    std::string name;
    for (int i = 0; i < levels; ++i) name += "D/";
    WriteArchive(archive, {name + "DEEP.TXT"});
    const double seconds = Unpack(tools, into);
    PrintRow("one member " + std::to_string(levels) + " levels deep", seconds, seconds / levels,
             "level");
  }
  fs::remove_all(work);
  return 0;
}
