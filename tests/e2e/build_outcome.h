// What one build did with one scenario, and the check that another build did the same as the
// native one: for the end-to-end tests that run a cross-built program beside the native build.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

struct Outcome {
  std::vector<std::vector<std::string>> screens;  // at each pause, and at the end
  int exitStatus;
  std::string standardOutput;
  std::map<std::string, std::string> files;
  time_t documentWrittenAt;   // of the module's DUSKFANG.DOC, -1 when there is none
  std::string terminalBytes;  // everything the run wrote to the terminal, where it is kept
};

// When the file `path` was last written; -1 when there is none.
inline time_t WrittenAt(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mtime : -1;
}

// The same status, standard output, files and screens, row by row.
inline void ExpectSameOutcome(const Outcome& got, const Outcome& native) {
  EXPECT_EQ(got.exitStatus, native.exitStatus);
  EXPECT_EQ(got.standardOutput, native.standardOutput);
  EXPECT_EQ(got.files, native.files);
  ASSERT_EQ(got.screens.size(), native.screens.size());
  for (size_t screen = 0; screen < native.screens.size(); ++screen)
    for (size_t row = 0; row < native.screens[screen].size(); ++row)
      EXPECT_EQ(got.screens[screen][row], native.screens[screen][row])
          << "screen " << screen + 1 << " row " << row + 1;
}
