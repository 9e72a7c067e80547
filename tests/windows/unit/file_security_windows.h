// The tests' view of entries' owners and access lists on Windows, in the system's text form
// (SDDL), without <windows.h> in the test files that meet backend.h.
#pragma once

#include <string>

// The entry's owner, group and access list as "O:...G:...D:..."; "" when they cannot be read.
std::string SecurityText(const std::string& path);
// The access list alone, "D:...".
std::string AccessListText(const std::string& path);
// The owner alone, as a SID.
std::string OwnerText(const std::string& path);
// Gives the entry the access list `text` ("D:..."); false when the system refuses it.
bool SetAccessList(const std::string& path, const std::string& text);
// The running user's SID.
std::string UserSidText();
// Under wine as root: hands the entry to the host's account `nobody` through the host's own
// chown, which wine starts as any program; wine then shows it owned by ANONYMOUS LOGON. False
// elsewhere (no wine, not root) or when that owner has not shown within 5 s.
bool GiveToAnotherAccount(const std::string& path);
// The file `name` in the directory of the running test program.
std::string BesideThisProgram(const std::string& name);
