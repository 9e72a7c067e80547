// The contract tests' view of who owns a file and what others may do with it, in each host's own
// terms; the one part of the contract tests that is the host's.
#pragma once

#include <string>

// The file's owner, group and access rights as text, for comparing two files.
std::string SecurityOf(const std::string& path);

// Gives the file an owner, group or access rights that a file the backend makes anew would not
// have; false on a host without owners, or where the test may not give them.
bool GiveUnusualSecurity(const std::string& path);
