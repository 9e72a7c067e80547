// The states a power cut may leave on the disk, generated from a traced run under the weakest
// ordering the POSIX calls promise: a file's bytes are durable only once its fsync has returned,
// a name made, moved or removed only once its directory's fsync has; anything not yet synced may
// or may not have reached the disk, in any combination. Each state is checked: every file that
// existed before the run or after it holds its old bytes or its new bytes whole, or is absent
// where it was absent before or after, and no old file's bytes are gone from every place.
#pragma once

#include <string>
#include <vector>

#include "powercut/disk_trace.h"

// The tree under `root` as it stands now, before the run: paths relative to root.
struct TreeBefore {
  std::vector<std::string> files;
  std::vector<std::string> directories;
};
TreeBefore TreeBeforeRun(const std::string& root);

struct CrashFinding {
  size_t call;        // the cut falls before this call (calls.size(): after the last)
  std::string where;  // the call's line
  std::string found;  // the first state's faults: "LORD/3RDPARTY.DAT absent; ..."
  long faultyStates;  // of this cut's states
};

struct CrashStates {
  int cutPoints = 0;
  long states = 0;
  std::vector<CrashFinding> faults;  // one per cut with a faulty state
};

// Every cut before a disk-changing call of `calls` (and after the last), every state of each.
CrashStates CheckCrashStates(const std::string& root, const TreeBefore& before,
                             const std::vector<DiskCall>& calls);

// The findings, one line each, for a test's message.
std::string Describe(const CrashStates& states);
