// How the layer's walks go while an archive unpacks into the current directory: no link below it
// is followed, and each directory's names are listed at most once, so that the work grows with
// the members and not with the members already in a directory.
#pragma once

#include <string>
#include <vector>

void StartUnpackingWalks();
void EndUnpackingWalks();

// True while an archive unpacks: a walk enters no link at all.
bool RefusesEveryLink();

// The host names in `directory` whose DOS names match `dosName` without regard to case, in byte
// order; false when the directory cannot be listed. While an archive unpacks, a directory is
// listed once and that listing kept: a name in it may have gone since.
bool MatchingHostNames(int directory, const std::string& dosName, std::vector<std::string>* names);
