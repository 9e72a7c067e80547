#include "support/generated_scenarios.h"

#include <cstdlib>
#include <random>
#include <sstream>

namespace {

constexpr int kFirstSeed = 1;
constexpr int kSeeds = 24;

const std::string kCommandLine = "DUSKFANG\\DUSKFANG.EXE /N* /E";
const std::string kTitleLine = "`7DuskFang!!";

// A host list of random lines: printable text, NUL, high bytes and lone LFs inside lines, every
// kind of line end, now and then the module's own lines or near misses, lines longer than the
// carrying text, and sometimes a Ctrl-Z with bytes behind it. Up to a few KB.
std::string RandomHostList(std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % n); };
  std::string list;
  const int lines = pick(40);
  for (int i = 0; i < lines && list.size() < 4000; ++i) {
    switch (pick(8)) {
      case 0:
        list += kCommandLine;
        break;
      case 1:
        list += kTitleLine;
        break;
      case 2:
        list += pick(2) ? "duskfang\\DUSKFANG.EXE /N* /E" : kTitleLine + " ";
        break;
      default:
        for (int length = pick(pick(4) ? 60 : 300); length > 0; --length) {
          const int kind = pick(20);
          list += kind == 0   ? '\0'
                  : kind == 1 ? '\n'
                  : kind < 4  ? static_cast<char>(128 + pick(128))
                              : static_cast<char>(' ' + pick(95));
        }
    }
    const char* ends[] = {"\r\n", "\r\n", "\r", "\n", ""};
    list += ends[pick(5)];
  }
  if (pick(4) == 0) list += std::string("\x1A") + "after the end\r\n";
  return list;
}

// Up to 90 characters an operator can type, none at times.
std::string RandomAnswer(std::mt19937& random) {
  std::string answer(random() % 4 == 0 ? 0 : random() % 91, ' ');
  for (char& c : answer) c = static_cast<char>(' ' + random() % 95);
  return answer;
}

}  // namespace

// An installation from the host directory ("."), a second one from the module directory (".."),
// then the uninstall.
Scenario MakeScenario(int seed) {
  std::mt19937 random(static_cast<unsigned>(seed));
  Scenario s;
  s.hostList = RandomHostList(random);
  for (const char* host : {".", ".."}) {
    s.keys += std::string("1") + host + "\r";
    for (int question = 0; question < 3; ++question) s.keys += RandomAnswer(random) + "\r";
    s.keys += "  ";  // the pauses after the configuration file and after the archive
  }
  s.breakAtTheEnd = random() % 2 == 0;
  s.keys += s.breakAtTheEnd ? "3\x03" : "3 q";
  return s;
}

std::vector<int> Seeds() {
  std::vector<int> seeds;
  int first = kFirstSeed, last = kFirstSeed + kSeeds - 1;
  if (const char* asked = std::getenv("CROSS_BUILD_SEEDS")) {
    std::istringstream in(asked);
    char dash = 0;
    in >> first >> dash >> last;
    if (dash != '-') last = first;
  }
  for (int seed = first; seed <= last; ++seed) seeds.push_back(seed);
  return seeds;
}
