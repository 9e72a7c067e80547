// A host directory on the real file system for the fault and crash runs: a LORD directory with
// its list and the two delivered files, on a fresh temporary tree for every run.
#pragma once

#include <ostream>
#include <string>

#include "install/new_installation.h"
#include "install/uninstall.h"
#include "support/dialogue_run.h"
#include "support/temp_tree.h"

// A list of about `size` bytes: short foreign lines, a few lines longer than the carrying
// text, CR-only and LF-inside lines, and the module entry in the middle.
std::string GeneratedList(size_t size);

// A fresh tree with LORD holding `list` as 3RDPARTY.DAT, DUSKINST.EXE and DUSKZIP.EXE.
TempTree MakeHost(const std::string& list);

// The two jobs a run can take.
struct Job {
  const char* name;
  void (*run)();
  bool fromModuleDirectory;  // the uninstall starts in LORD/DUSKFANG, the installation above
  const char* caseName;      // the job in a parameterised test's name
};
inline const Job kInstallation = {"new installation", NewInstallation, false, "Installation"};
inline const Job kUninstall = {"uninstall", Uninstall, true, "Uninstall"};

// A job as a test's parameter shows its name.
inline void PrintTo(const Job& job, std::ostream* out) {
  *out << job.name;
}

// Where a job starts and what it is typed: a whole installation from above LORD, or the
// uninstall from LORD/DUSKFANG, made for it, with the key for its pause.
struct JobStart {
  std::string directory;
  KeyScript keys;
};
JobStart StartOf(const TempTree& host, bool fromModuleDirectory);

// What a stopped run left of the list: "" when the list can be had back whole (3RDPARTY.DAT
// as it was or as the finished rewrite made it, or only after its deletion a complete
// 3RDPARTY.TMP), otherwise what is wrong.
std::string ListLoss(const TempTree& host, const std::string& before, const std::string& after);
