// The small file system of the full-disk tests (small_file_system.h) for the tests built for
// Windows: wine mounts none, so `mounted` stays false and those tests skip.
#include "support/small_file_system.h"

SmallFileSystem::SmallFileSystem(const std::string& emptyDirectory) : directory(emptyDirectory) {}

SmallFileSystem::~SmallFileSystem() {}

void SmallFileSystem::Fill(size_t) const {}
