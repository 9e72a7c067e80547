// The test archive on POSIX: a shell script.
#include "recording_archive.h"

std::string RecordingArchive() {
  return "#!/bin/sh\n{ pwd -P; echo \"$#\"; } > ZIPRAN.TXT\n";
}
