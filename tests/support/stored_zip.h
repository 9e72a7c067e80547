// A self-unpacking archive written byte by byte, its members stored as they are: for hosts with
// no zip to run (the Windows build's tests) and for names no tree on a disk could hold.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Our DOS program, then the ZIP data of the members (name, bytes) in that order, the directory's
// offsets counting from the ZIP data's start.
std::string StoredSelfUnpackingArchive(
    const std::vector<std::pair<std::string, std::string>>& members);
