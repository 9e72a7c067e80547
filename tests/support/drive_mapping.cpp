/*
 * Points entries of the platform's drive table at host directories, or starts the table afresh.
 */
#include "support/drive_mapping.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/disk_drives.h"

void MapDriveForTest(char letter, const char* hostDirectory) {
  Drive& drive = DriveOf(letter);
  if (drive.root >= 0) close(drive.root);
  for (int held : drive.chain)
    if (held >= 0) close(held);
  // Root and chain get a descriptor each, because the code above closes them separately on the
  // next mapping.
  drive = Drive{true,
                open(hostDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                {open(hostDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC)}};
}

void ResetDrivesForTest() {
  StartDrives();
}
