// Generated installation scenarios, the same for every build they are run on: a host list of
// random lines and random answers for an installation from the host directory, a second one
// from the module directory and an uninstall, ended by Q or Ctrl-C.
//
// A fixed set of seeds by default; others with CROSS_BUILD_SEEDS=first-last (or one number).
#pragma once

#include <string>
#include <vector>

struct Scenario {
  std::string hostList;
  std::string keys;    // as typed: Ctrl-C (3) for Ctrl-Break
  bool breakAtTheEnd;  // Ctrl-Break at the uninstall's pause instead of Q at the menu
};

// The scenario of one seed.
Scenario MakeScenario(int seed);

// The seeds to run.
std::vector<int> Seeds();
