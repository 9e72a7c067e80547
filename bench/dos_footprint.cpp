// How much DUSKINST.EXE costs on DOS: the size of its image, and the memory it holds while the
// archive it starts runs (free for the archive started directly, minus free for the archive
// started by the installer), measured in a headless DOSBox.
#include <cstdio>
#include <string>

#include "dos/dos_box.h"

namespace {

constexpr long kImageTarget = 16 * 1024;  // under
constexpr long kHeldTarget = 24 * 1024;   // at most

}  // namespace

int main() {
  DosTree tree;
  const std::string image = FileBytes(DUSKINST_EXE);
  DeliverInstaller(tree, "LORD");
  PutFile(OnDriveC(tree, "LORD/3RDPARTY.DAT"), "");
  const DosOutcome run =
      RunInstaller(tree, "\\LORD", Typed("1C:\\LORD\rSysOp\rBoard\r\r  q"), WithBaseline());
  if (!run.finished || run.archiveRuns.size() != 2) {
    std::fprintf(stderr, "the installation did not run to its end under DOSBox\n");
    return 1;
  }
  const long imageBytes = static_cast<long>(image.size());
  const long held = (run.archiveRuns[0].freeParagraphs - run.archiveRuns[1].freeParagraphs) * 16;
  std::printf("image of DUSKINST.EXE:           %6ld bytes (target: under %ld)  %s\n", imageBytes,
              kImageTarget, imageBytes < kImageTarget ? "met" : "MISSED");
  std::printf("held while DUSKZIP.EXE runs:     %6ld bytes (target: at most %ld)  %s\n", held,
              kHeldTarget, held <= kHeldTarget ? "met" : "MISSED");
  std::printf("free for DUSKZIP.EXE run directly: %ld bytes, from the installer: %ld bytes\n",
              run.archiveRuns[0].freeParagraphs * 16, run.archiveRuns[1].freeParagraphs * 16);
  return 0;
}
