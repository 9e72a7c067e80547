// Which entries the layer uses. In a directory that accounts other than its owner (and the
// system's own) can write, an entry of any kind counts only when the system's own accounts, the
// running user or that directory's owner owns it; a link or junction on the way counts only so
// wherever it is. A file system that keeps no owners keeps no such rule.
#pragma once

#include <string>

#include "platform/bounded_text.h"
#include "platform/dos_codes.h"
#include "platform/windows/disk_drives.h"
#include "platform/windows/disk_security_host.h"

// Checks each directory on the way to the entry `path` names (a full path), from its drive's
// root: kPathNotFound when the rule refuses one. `holder` gets the security of the directory
// that holds the entry. The way ends without a word at a name that does not exist: the call
// that follows tells.
DosCode CheckWayTo(const std::string& path, EntrySecurity* holder);
// The opened entry held by the directory whose security is `holder`: kAccessDenied when the
// rule refuses it.
DosCode CheckOpenedEntry(const EntrySecurity& holder, HostHandle entry);
// The entry `path` names, looked at by its name: kAccessDenied when the rule refuses it.
DosCode CheckEntryAt(const EntrySecurity& holder, const std::string& path);
// The way to the directory `path` and the directory itself, kPathNotFound when refused.
DosCode CheckDirectory(const std::string& path);
// The full path of a DOS name, on a way the rule lets the layer take; `holder` is the security
// of the directory that holds its last name.
DosCode Locate(Text name, FullPath* full, EntrySecurity* holder);
