// The test archive on Windows: the bytes of the recording program built beside the tests.
#include "install/recording_archive.h"
#include "support/temp_tree.h"

std::string RecordingArchive() {
  return FileBytes(RECORDING_ARCHIVE);
}
