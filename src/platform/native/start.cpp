// The native programs' start-up, on POSIX and on Windows alike: their command line, read before
// the core's main, which takes none (the DOS program ignores its own). The linker puts this in
// front of main (--wrap=main).
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWrongArgumentStatus = 2;

constexpr char kUsage[] =
    "Usage: duskinst [--help | --version]\n"
    "Installs the DUSKFANG module into a LORD directory, or takes it out again, in a\n"
    "dialogue on the terminal. Start it without arguments in the LORD directory.\n";
constexpr char kVersion[] = "duskinst " DUSKINST_VERSION "\n";

bool Is(const char* argument, const char* option) {
  return std::strcmp(argument, option) == 0;
}

// "/?" is the help of DOS and Windows programs.
bool IsHelp(const char* argument) {
  return Is(argument, "--help") || Is(argument, "/?");
}

bool IsOption(const char* argument) {
  return IsHelp(argument) || Is(argument, "--version");
}

// The answer on standard output, written out before the status is given: one that cannot be
// written (a full device, a closed descriptor) is status 1 and one line on standard error.
int Answer(const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "duskinst: cannot write to standard output: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

extern "C" int __real_main();

extern "C" int __wrap_main(int argc, char** argv) {
  if (argc <= 1) return __real_main();
  if (argc == 2 && IsHelp(argv[1])) return Answer(kUsage);
  if (argc == 2 && Is(argv[1], "--version")) return Answer(kVersion);
  const char* wrong = IsOption(argv[1]) ? argv[2] : argv[1];
  std::fprintf(stderr, "duskinst: unexpected argument '%s' (see duskinst --help)\n", wrong);
  return kWrongArgumentStatus;
}
