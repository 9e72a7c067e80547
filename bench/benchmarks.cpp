// The benchmark report: the list rewrite against the floor program (the same durable system calls
// and nothing else) and against what an operator would type, the system calls of a small list's
// rewrite and of a walk, the peak memory of whole installations, the instructions per byte of
// each form, the native unpacking of a self-unpacking archive against unzip and sync, and the
// start of the static program against the floor program's.
// Usage: benchmarks [WORK_DIRECTORY]   (needs about 2.2 GB free there for the 1 GB list)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/archive_maker.h"

namespace fs = std::filesystem;

namespace {

const std::string kEntry = "DUSKFANG\\DUSKFANG.EXE /N* /E\r\n`7DuskFang!!\r\n";
const char* kSedRemoval = "/^DUSKFANG\\\\DUSKFANG\\.EXE \\/N\\* \\/E\\r$/d; /^`7DuskFang!!\\r$/d";
const char* kPrintfEntry = "DUSKFANG\\\\DUSKFANG.EXE /N* /E\\r\\n`7DuskFang!!\\r\\n";

struct Child {
  double seconds;
  double cpuSeconds;  // user and system
  long peakKilobytes;
  int status;
  double ownSeconds, ownCpuSeconds;  // as the program reported them (own_time.h), else the above
};

double SecondsOf(const timeval& time) {
  return time.tv_sec + time.tv_usec / 1e6;
}

// Runs a program to its end, timing it, taking its peak resident memory and reading the time it
// reports for its own work on standard output.
Child RunChild(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int output[2];
  if (pipe(output) != 0) std::exit(1);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(output[1], 1);
    close(output[0]);
    close(output[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(output[1]);
  std::string reported;
  char bytes[256];
  for (ssize_t got; (got = read(output[0], bytes, sizeof bytes)) > 0;) reported.append(bytes, got);
  close(output[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  Child run{elapsed.count(),
            SecondsOf(usage.ru_utime) + SecondsOf(usage.ru_stime),
            usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            0,
            0};
  if (std::sscanf(reported.c_str(), "own %lf %lf", &run.ownSeconds, &run.ownCpuSeconds) != 2) {
    run.ownSeconds = run.seconds;
    run.ownCpuSeconds = run.cpuSeconds;
  }
  return run;
}

std::vector<std::string> Shell(const std::string& script, const std::string& file) {
  return {"/bin/sh", "-c", script, "sh", file};
}

// Short CR LF lines, a line of 300 to 700 bytes now and then, the module entry in the middle.
void WriteList(const fs::path& path, size_t size) {
  std::ofstream out(path, std::ios::binary);
  size_t written = 0;
  bool entryWritten = false;
  std::string line;
  for (unsigned number = 0; written < size; ++number) {
    if (!entryWritten && written >= size / 2) {
      out << kEntry;
      written += kEntry.size();
      entryWritten = true;
    }
    if (number % 211 == 17)
      line = "LONG " + std::string(300 + number % 400, static_cast<char>('a' + number % 26));
    else
      line = "MOD" + std::to_string(number) + "\\RUN" + std::to_string(number % 7) + ".EXE /N*";
    out << line << "\r\n";
    written += line.size() + 2;
  }
  if (!entryWritten) out << kEntry;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Paths {
  fs::path tools;  // where list_rewrite_run, list_floor_run and installation_run are
  fs::path work;   // the scratch directory
};

// Puts a fresh copy of the list at `target`, in place of what a run left there.
void FreshCopy(const fs::path& original, const fs::path& target) {
  fs::remove(target);
  fs::copy_file(original, target);
}

// Runs `command` once on a fresh copy of the list; stops the benchmark if it fails.
Child RunOnCopy(const fs::path& original, const fs::path& target,
                const std::vector<std::string>& command) {
  FreshCopy(original, target);
  Child run = RunChild(command);
  if (run.status != 0) {
    std::fprintf(stderr, "benchmarks: %s failed (status %d)\n", command[0].c_str(), run.status);
    std::exit(1);
  }
  return run;
}

struct Timing {
  double wall, cpu;    // medians of the program's own work, seconds
  double processWall;  // median of the whole process, start-up included
};

// The medians of `repeats` runs of each command, run in turns so both meet the same machine.
std::vector<Timing> TimeSideBySide(const fs::path& original, const fs::path& target, int repeats,
                                   const std::vector<std::vector<std::string>>& commands) {
  std::vector<std::vector<double>> walls(commands.size()), cpus(commands.size()),
      processWalls(commands.size());
  for (int i = 0; i < repeats; ++i)
    for (size_t c = 0; c < commands.size(); ++c) {
      const Child run = RunOnCopy(original, target, commands[c]);
      walls[c].push_back(run.ownSeconds);
      cpus[c].push_back(run.ownCpuSeconds);
      processWalls[c].push_back(run.seconds);
    }
  std::vector<Timing> timings;
  for (size_t c = 0; c < commands.size(); ++c)
    timings.push_back({Median(walls[c]), Median(cpus[c]), Median(processWalls[c])});
  return timings;
}

struct Row {
  std::string measure, size, figure, target, verdict;
};

std::vector<Row> rows;

void AddRow(const std::string& measure, const std::string& size, const std::string& figure,
            const std::string& target, bool hasTarget, bool met) {
  rows.push_back({measure, size, figure, target, hasTarget ? (met ? "met" : "MISSED") : ""});
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string SizeName(size_t size) {
  if (size >= (1u << 30)) return std::to_string(size >> 30) + " GB";
  if (size >= (1u << 20)) return std::to_string(size >> 20) + " MB";
  return std::to_string(size >> 10) + " KB";
}

std::string FormName(bool adding) {
  return adding ? "adding" : "removing";
}

std::vector<std::string> RewriteCommand(const Paths& paths, const fs::path& host, bool adding) {
  return {(paths.tools / "list_rewrite_run").string(), host.string(), FormName(adding)};
}

void BenchmarkForm(const Paths& paths, size_t size, const fs::path& original, bool adding) {
  const fs::path host = paths.work / "LORD";
  const fs::path list = host / "3RDPARTY.DAT";
  const fs::path copy = paths.work / "COPY.DAT";
  const int repeats = size >= (32u << 20) ? 5 : size >= (1u << 20) ? 11 : 21;
  const std::string form = FormName(adding);
  const std::vector<Timing> timings =
      TimeSideBySide(original, list, repeats,
                     {RewriteCommand(paths, host, adding),
                      {(paths.tools / "list_floor_run").string(), host.string()}});
  const Timing rewrite = timings[0], floor = timings[1];
  RunOnCopy(original, list, RewriteCommand(paths, host, adding));
  const std::string rewritten = ReadWhole(list);
  const std::string operatorScript =
      adding ? std::string("printf '") + kPrintfEntry + "' >> \"$1\" && sync \"$1\""
             : std::string("sed -i '") + kSedRemoval + "' \"$1\" && sync \"$1\"";
  const double typed =
      TimeSideBySide(original, copy, repeats, {Shell(operatorScript, copy.string())})[0]
          .processWall;
  const bool sameBytes = ReadWhole(copy) == rewritten;
  const std::string name = SizeName(size);
  const bool large = size >= (64u << 20);
  const bool small = size <= (4u << 10);
  const double wallTarget = large ? 1.1 : 1.2;
  AddRow("rewrite " + form + ": wall, CPU (MB/s); process", name,
         Format("%.4f s", rewrite.wall) + Format(", %.4f s", rewrite.cpu) +
             Format(" (%.0f MB/s)", size / rewrite.wall / (1u << 20)) +
             Format("; %.4f s", rewrite.processWall),
         "", false, false);
  AddRow("floor program: wall, CPU; process", name,
         Format("%.4f s", floor.wall) + Format(", %.4f s", floor.cpu) +
             Format("; %.4f s", floor.processWall),
         "", false, false);
  AddRow("rewrite " + form + " / floor: wall", name, Format("%.2fx", rewrite.wall / floor.wall),
         large || small ? Format("<= %.1fx", wallTarget) : "", large || small,
         rewrite.wall <= wallTarget * floor.wall);
  AddRow("rewrite " + form + " / floor: CPU", name, Format("%.2fx", rewrite.cpu / floor.cpu),
         large ? "<= 1.3x" : "", large, rewrite.cpu <= 1.3 * floor.cpu);
  AddRow((adding ? "(printf >> + sync) / rewrite adding" : "(sed -i + sync) / rewrite removing"),
         name,
         Format("%.2fx", typed / rewrite.processWall) + Format(" (%.4f s", typed) +
             (sameBytes ? ", same bytes)" : ", DIFFERENT bytes)"),
         large && !adding ? ">= 2x" : "", large && !adding, typed / rewrite.processWall >= 2);
}

void BenchmarkThroughput(const Paths& paths) {
  fs::create_directories(paths.work / "LORD");
  for (size_t size : {size_t{4} << 10, size_t{1} << 20, size_t{64} << 20}) {
    const fs::path original = paths.work / "ORIGINAL.DAT";
    WriteList(original, size);
    BenchmarkForm(paths, size, original, true);
    BenchmarkForm(paths, size, original, false);
    fs::remove(original);
  }
  fs::remove_all(paths.work / "LORD");
  fs::remove(paths.work / "COPY.DAT");
}

std::string DosPathOf(const fs::path& path) {
  std::string dos = "C:" + fs::absolute(path).string();
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

// Each size with the program linked as the normal build links it (the C++ library, zlib and the
// C library shared) and as the static Linux program is.
void BenchmarkMemory(const Paths& paths) {
  for (size_t size : {size_t{4} << 10, size_t{64} << 20, size_t{1} << 30})
    for (const char* linked : {"", "_static"}) {
      const fs::path host = paths.work / "MEMORY" / "LORD";
      fs::create_directories(host);
      WriteList(host / "3RDPARTY.DAT", size);
      std::ofstream(host / "DUSKINST.EXE") << "installer";
      const std::string program = std::string("installation_run") + linked;
      Child run = RunChild({(paths.tools / program).string(), DosPathOf(host)});
      const bool complete = run.status == 0 && fs::exists(host / "DUSKFANG" / "DUSKFANG.CFG") &&
                            fs::file_size(host / "3RDPARTY.DAT") > size;
      AddRow(std::string("peak resident memory, whole installation") +
                 (*linked ? ", static" : ", shared libraries"),
             SizeName(size),
             Format("%.2f MB", run.peakKilobytes / 1024.0) +
                 (complete ? "" : " (installation did NOT complete)"),
             "<= 3 MB", true, complete && run.peakKilobytes <= 3 * 1024);
      fs::remove_all(paths.work / "MEMORY");
    }
}

// "totals: N" of a callgrind output file.
long long CallgrindTotal(const fs::path& output) {
  std::ifstream in(output);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("totals: ", 0) == 0) return std::atoll(line.c_str() + 8);
  return -1;
}

void BenchmarkInstructions(const Paths& paths) {
  const size_t size = size_t{1} << 20;
  const fs::path host = paths.work / "CALLGRIND";
  fs::create_directories(host);
  const fs::path original = paths.work / "ORIGINAL.DAT";
  WriteList(original, size);
  const fs::path output = paths.work / "callgrind.out";
  for (bool adding : {true, false}) {
    std::vector<std::string> command = {"valgrind", "--tool=callgrind",
                                        "--toggle-collect=*RewriteHostList*",
                                        "--callgrind-out-file=" + output.string(), "-q"};
    for (const std::string& argument : RewriteCommand(paths, host, adding))
      command.push_back(argument);
    FreshCopy(original, host / "3RDPARTY.DAT");
    Child run = RunChild(command);
    const long long total = run.status == 0 ? CallgrindTotal(output) : -1;
    const double perByte = static_cast<double>(total) / size;
    AddRow("instructions per byte, rewrite " + FormName(adding) + " (callgrind)", SizeName(size),
           total < 0 ? "valgrind not run" : Format("%.2f", perByte), "<= 1.0", true,
           total >= 0 && perByte <= 1.0);
    fs::remove(output);
  }
  fs::remove_all(host);
  fs::remove(original);
}

// A module of text that packs well and data that does not, files from 1 KB to some 200 KB.
void WriteModule(const fs::path& directory, int files, size_t total) {
  std::mt19937 random(22);
  std::vector<size_t> sizes;
  size_t sum = 0;
  for (int i = 0; i < files; ++i) {
    sizes.push_back(1024 + random() % 200000);
    sum += sizes.back();
  }
  for (int i = 0; i < files; ++i) {
    const size_t size = sizes[i] * total / sum;
    std::string bytes;
    while (bytes.size() < size) {
      if (i % 3 != 0)
        bytes += "Line " + std::to_string(random() % 100000) + " of the module's text.\r\n";
      else
        bytes.push_back(static_cast<char>(random()));
    }
    bytes.resize(size);
    const fs::path name =
        directory / (i < 20 ? "" : "DATA") / ("FILE" + std::to_string(i) + ".DAT");
    fs::create_directories(name.parent_path());
    std::ofstream(name, std::ios::binary) << bytes;
  }
}

// The layer unpacking the archive it cannot start, and unzip -o -q followed by sync, in turns,
// each into a fresh directory.
void BenchmarkUnpacking(const Paths& paths) {
  constexpr int kFiles = 200, kRepeats = 7;
  const fs::path module = paths.work / "MODULE", archive = paths.work / "DUSKZIP.EXE";
  const fs::path into = paths.work / "INTO";
  // Made by a child of its own: a child's peak memory counts from the benchmark's own, which
  // therefore stays as small as it was.
  const pid_t maker = fork();
  if (maker == 0) {
    WriteModule(module, kFiles, size_t{20} << 20);
    MakeSelfUnpackingArchive(module.string(), archive.string());
    _exit(0);
  }
  waitpid(maker, nullptr, 0);
  const std::vector<std::vector<std::string>> commands = {
      {(paths.tools / "unpack_run").string(), into.string(), "..\\DUSKZIP.EXE"},
      Shell("cd \"$1\" && unzip -o -q ../DUSKZIP.EXE && sync", into.string())};
  std::vector<std::vector<double>> walls(commands.size());
  long peak = 0;
  for (int i = 0; i < kRepeats; ++i)
    for (size_t c = 0; c < commands.size(); ++c) {
      fs::remove_all(into);
      fs::create_directory(into);
      std::system("sync");
      const Child run = RunChild(commands[c]);
      if (run.status != 0) {
        std::fprintf(stderr, "benchmarks: %s failed (status %d)\n", commands[c][0].c_str(),
                     run.status);
        std::exit(1);
      }
      walls[c].push_back(run.seconds);
      if (c == 0) peak = std::max(peak, run.peakKilobytes);
    }
  const double ours = Median(walls[0]), peer = Median(walls[1]);
  const std::string size = std::to_string(kFiles) + " files, 20 MB, " +
                           std::to_string(fs::file_size(archive) >> 10) + " KB packed";
  AddRow("unpacking the archive: wall", size, Format("%.4f s", ours), "", false, false);
  AddRow("unzip -o -q + sync: wall", size, Format("%.4f s", peer), "", false, false);
  AddRow("unpacking / (unzip + sync): wall", size, Format("%.2fx", ours / peer), "<= 1.0x", true,
         ours <= peer);
  AddRow("peak resident memory, unpacking", size, Format("%.2f MB", peak / 1024.0), "<= 8 MB", true,
         peak <= 8 * 1024);
  fs::remove_all(module);
  fs::remove_all(into);
  fs::remove(archive);
}

// The system calls a program makes from the first one that starts with `from` (its own first
// step, past the loader and the C library's start) to its end or its own-time report, by
// strace; -1 without strace.
long CallsFrom(const std::vector<std::string>& command, const std::string& from,
               const fs::path& trace) {
  std::vector<std::string> traced = {"strace", "-o", trace.string()};
  traced.insert(traced.end(), command.begin(), command.end());
  if (RunChild(traced).status != 0) return -1;
  std::ifstream in(trace);
  std::string line;
  long calls = 0;
  bool counting = false;
  while (std::getline(in, line)) {
    counting = counting || line.rfind(from, 0) == 0;
    if (counting && line.rfind("getrusage", 0) == 0) break;
    if (counting && line.rfind("+++", 0) != 0 && line.rfind("exit_group", 0) != 0) ++calls;
  }
  fs::remove(trace);
  return calls;
}

// The calls after each program's chdir to the host directory, which both make first; the
// rewrite's include the three that start its drive table (a whole run makes those at its start).
void BenchmarkSystemCalls(const Paths& paths) {
  const fs::path host = paths.work / "CALLS" / "LORD";
  fs::create_directories(host);
  const fs::path original = paths.work / "ORIGINAL.DAT";
  const fs::path trace = paths.work / "trace.txt";
  WriteList(original, 4u << 10);
  FreshCopy(original, host / "3RDPARTY.DAT");
  const long floor =
      CallsFrom({(paths.tools / "list_floor_run").string(), host.string()}, "chdir(", trace);
  for (bool adding : {true, false}) {
    FreshCopy(original, host / "3RDPARTY.DAT");
    const long calls = CallsFrom(RewriteCommand(paths, host, adding), "chdir(", trace);
    AddRow("system calls, rewrite " + FormName(adding) + " (floor's)", "4 KB",
           calls < 0 || floor < 0 ? "strace not run"
                                  : std::to_string(calls) + " (" + std::to_string(floor) + ")",
           "<= floor + 10", true, calls >= 0 && floor >= 0 && calls <= floor + 10);
  }
  // Six names from the root in the default work directory (/tmp/duskbench.*/A/B/BBS/LORD); the
  // count starts with the drive table's hold of the root.
  const fs::path deep = paths.work / "A" / "B" / "BBS" / "LORD";
  fs::create_directories(deep);
  const std::string dosPath = DosPathOf(deep);
  const long walk = CallsFrom({(paths.tools / "change_directory_run").string(), dosPath},
                              "openat(AT_FDCWD, \"/\"", trace);
  AddRow("system calls, ChangeDirectory over " +
             std::to_string(std::count(dosPath.begin(), dosPath.end(), '\\')) + " names",
         "", walk < 0 ? "strace not run" : std::to_string(walk), "", false, false);
  fs::remove_all(paths.work / "CALLS");
  fs::remove_all(paths.work / "A");
  fs::remove(original);
}

// A run that does nothing: the static and the dynamic duskinst answering --version, beside the
// floor program ending at its usage line (on standard error, which goes nowhere here), in turns.
void BenchmarkStartUp(const Paths& paths) {
  const std::vector<std::vector<std::string>> commands = {
      {DUSKINST_STATIC_PROGRAM, "--version"},
      {DUSKINST_PROGRAM, "--version"},
      {(paths.tools / "list_floor_run").string()}};
  const int ownError = dup(2);
  const int nowhere = open("/dev/null", O_WRONLY);
  dup2(nowhere, 2);
  std::vector<std::vector<double>> walls(commands.size());
  for (int i = 0; i < 301; ++i)
    for (size_t c = 0; c < commands.size(); ++c) walls[c].push_back(RunChild(commands[c]).seconds);
  dup2(ownError, 2);
  close(ownError);
  close(nowhere);
  const double staticRun = Median(walls[0]), dynamicRun = Median(walls[1]),
               floor = Median(walls[2]);
  AddRow("empty run: static duskinst, dynamic duskinst, floor", "",
         Format("%.2f ms", staticRun * 1e3) + Format(", %.2f ms", dynamicRun * 1e3) +
             Format(", %.2f ms", floor * 1e3),
         "", false, false);
  AddRow("empty run: static duskinst / floor", "", Format("%.2fx", staticRun / floor), "<= 1.2x",
         true, staticRun <= 1.2 * floor);
}

void PrintTable() {
  size_t widths[4] = {7, 4, 6, 6};
  for (const Row& row : rows) {
    widths[0] = std::max(widths[0], row.measure.size());
    widths[1] = std::max(widths[1], row.size.size());
    widths[2] = std::max(widths[2], row.figure.size());
    widths[3] = std::max(widths[3], row.target.size());
  }
  auto print = [&](const Row& row) {
    std::printf("| %-*s | %-*s | %-*s | %-*s | %s\n", int(widths[0]), row.measure.c_str(),
                int(widths[1]), row.size.c_str(), int(widths[2]), row.figure.c_str(),
                int(widths[3]), row.target.c_str(), row.verdict.c_str());
  };
  print({"measure", "list", "figure", "target", ""});
  print({std::string(widths[0], '-'), std::string(widths[1], '-'), std::string(widths[2], '-'),
         std::string(widths[3], '-'), ""});
  for (const Row& row : rows) print(row);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  std::string pattern = (base / "duskbench.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("benchmarks: mkdtemp");
    return 1;
  }
  Paths paths{fs::canonical("/proc/self/exe").parent_path(), pattern};
  BenchmarkStartUp(paths);
  BenchmarkThroughput(paths);
  BenchmarkSystemCalls(paths);
  BenchmarkMemory(paths);
  BenchmarkInstructions(paths);
  BenchmarkUnpacking(paths);
  fs::remove_all(paths.work);
  PrintTable();
  return 0;
}
