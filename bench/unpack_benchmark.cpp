// The native unpacking of a self-unpacking archive of 200 files, 20 MB in all, against Info-ZIP's
// unzip -o -q followed by sync on the same archive, the two run in turns into fresh directories.
// Usage: unpack_benchmark [WORK_DIRECTORY]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/self_unpacking_archive.h"
#include "support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 200;
constexpr size_t kTotalBytes = size_t{20} << 20;
// An odd count, so Median returns a run that was really measured: of 7, the sorted one at index 3.
constexpr int kRepeats = 7;

struct Child {
  double seconds;
  long peakKilobytes;
  // The exit code, or -1 when the program did not exit by itself, as when a signal ended it.
  int status;
};

// Runs a program in `directory` to its end, timing it and taking its peak resident memory.
Child RunIn(const fs::path& directory, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // _exit, not exit, so the child neither flushes output buffers copied from the benchmark nor
    // runs its exit handlers.
    if (chdir(directory.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child; RUSAGE_CHILDREN would mix in the earlier runs, and
  // its peak could never fall.
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return Child{elapsed.count(), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A module of text that packs well and data that does not, files from a few KB to a few hundred.
void WriteModule(const fs::path& directory) {
  // The fixed seed draws the same sizes and contents each time, which keeps separate benchmark
  // runs comparable.
  std::mt19937 random(22);
  std::vector<size_t> sizes;
  size_t sum = 0;
  for (int i = 0; i < kFiles; ++i) {
    sizes.push_back(1024 + random() % 200000);
    sum += sizes.back();
  }
  for (int i = 0; i < kFiles; ++i) {
    // Scales the drawn sizes to the wanted total: with a sum of 20,000,000, a draw of 100,000
    // becomes 104,857 bytes. Multiplying first keeps the precision but needs a 64-bit size_t. Each
    // size rounds down, so the total may fall short by less than one byte a file.
    const size_t size = sizes[i] * kTotalBytes / sum;
    std::string bytes;
    bytes.reserve(size);
    const bool text = i % 3 != 0;
    while (bytes.size() < size) {
      if (text)
        bytes += "Line " + std::to_string(random() % 100000) + " of the module's text.\r\n";
      else
        bytes.push_back(static_cast<char>(random()));
    }
    // The last line of text may run past the size; the cut makes it exact.
    bytes.resize(size);
    const fs::path name =
        directory / (i < 20 ? "" : "DATA") / ("FILE" + std::to_string(i) + ".DAT");
    fs::create_directories(name.parent_path());
    WriteFileBytes(name.string(), bytes);
  }
}

// Takes a copy, so sorting leaves the caller's order alone. The values must not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // RunIn changes directory before it starts a program, so the tools need an absolute path.
  const fs::path tools = fs::canonical("/proc/self/exe").parent_path();
  const fs::path work =
      fs::absolute(argc > 1 ? argv[1] : fs::temp_directory_path()) / "UNPACKBENCH";
  // Clears what a stopped run left, along with anything else under this name.
  fs::remove_all(work);
  fs::create_directories(work / "MODULE");
  WriteModule(work / "MODULE");
  MakeSelfUnpackingArchive((work / "MODULE").string(), (work / "DUSKZIP.EXE").string());
  const std::vector<std::vector<std::string>> commands = {
      {(tools / "unpack_run").string(), "..\\DUSKZIP.EXE"},
      {"/bin/sh", "-c", "unzip -o -q ../DUSKZIP.EXE && sync"},
  };
  std::vector<std::vector<double>> walls(commands.size());
  long peak = 0;
  // Taking turns spreads a drift in the machine's speed over both commands.
  for (int i = 0; i < kRepeats; ++i)
    for (size_t c = 0; c < commands.size(); ++c) {
      const fs::path into = work / "INTO";
      fs::remove_all(into);
      fs::create_directory(into);
      // Writes out what is still pending, the removal included, so that the next timing does not
      // pay for it.
      std::system("sync");
      const Child run = RunIn(into, commands[c]);
      if (run.status != 0) {
        std::fprintf(stderr, "unpack_benchmark: %s failed (status %d)\n", commands[c][0].c_str(),
                     run.status);
        return 1;
      }
      walls[c].push_back(run.seconds);
      if (c == 0) peak = std::max(peak, run.peakKilobytes);
    }
  const std::string archiveSize = std::to_string(fs::file_size(work / "DUSKZIP.EXE") >> 10);
  const double ours = Median(walls[0]), peer = Median(walls[1]);
  std::printf(
      "| measure | archive | figure | target | verdict |\n| --- | --- | --- | --- | --- |\n");
  std::printf(
      "| native unpacking: wall (median of %d) | %d files, 20 MB, %s KB packed | %.4f s | | |\n",
      kRepeats, kFiles, archiveSize.c_str(), ours);
  std::printf("| unzip -o -q + sync: wall (median of %d) | same | %.4f s | | |\n", kRepeats, peer);
  std::printf("| native / (unzip + sync): wall | same | %.2fx | <= 1.0x | %s |\n", ours / peer,
              ours <= peer ? "met" : "MISSED");
  // The peak is in kilobytes, so 8192 still meets the target.
  std::printf("| native unpacking: peak resident memory | same | %.2f MB | <= 8 MB | %s |\n",
              peak / 1024.0, peak <= 8 * 1024 ? "met" : "MISSED");
  fs::remove_all(work);
  return 0;
}
