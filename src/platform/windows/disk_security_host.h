// Owners and access lists through the Windows API, seen without <windows.h>: what a replaced
// file passes on, and what the trust rule weighs.
#pragma once

#include <string>

#include "platform/windows/disk_host_calls.h"

// What the trust rule weighs of one entry.
struct EntrySecurity {
  bool hasOwner;        // false where the file system keeps no owners
  std::string owner;    // the owner's SID, "S-1-..."
  bool ownerIsTrusted;  // the system's own accounts (SYSTEM, Administrators, TrustedInstaller)
                        // or the running user
  bool othersMayWrite;  // accounts other than the owner and the system's own may add, remove
                        // or rename entries in it, or change who may
  bool link;            // a reparse point: a link or junction
};

// The opened entry's owner and access list (its handle has read-control access).
SystemError HostEntrySecurityOf(HostHandle handle, EntrySecurity* security);
// The same of the entry `path` names, itself and not what a link leads to.
SystemError HostEntrySecurityAt(const std::string& path, EntrySecurity* security);

// The owner, group and access list of an opened entry, as the system's self-relative bytes.
SystemError HostSecurityOf(HostHandle handle, std::string* security);
// Gives the opened entry the owner, group and access list of `security`: all three where the
// process may give a file away, else the group and the list, else the list alone.
void HostGiveSecurity(HostHandle handle, const std::string& security);
