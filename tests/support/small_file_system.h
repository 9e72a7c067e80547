// A disk that fills up for real: a tmpfs of a few pages mounted on an empty directory of a test
// tree. Mounting needs root; `mounted` tells whether it worked, so a test can skip.
#pragma once

#include <cstddef>
#include <string>

struct SmallFileSystem {
  std::string directory;
  bool mounted = false;

  explicit SmallFileSystem(const std::string& emptyDirectory);
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  // Detached, so that a directory still held open cannot keep it mounted.
  ~SmallFileSystem();

  // Takes every free byte but `leaving` with the file FILLER.
  void Fill(size_t leaving = 0) const;
};
