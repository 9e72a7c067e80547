// DOS's directory change on a native host, drive and directory, over the host's drive table and
// walk (disk_directory_host.h).
#pragma once

#include "platform/bounded_text.h"
#include "platform/dos_codes.h"

// "X:" selects the drive, "X:path" selects it and changes its directory, a path alone changes
// the current drive's, and an empty one changes nothing; a drive that does not exist is 15. The
// drive stays current after its directory change failed, and the process follows the current
// drive's directory.
DosCode ChangeDriveAndDirectory(Text path);
