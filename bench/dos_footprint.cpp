// How much DUSKINST.EXE costs on DOS, measured in a headless DOSBox: the size of its image, and
// while the archive it starts runs, the memory block the program itself holds, the environment
// block DOS gave it (a copy of the operator's environment, which grows with it) and the memory
// left for the archive, beside what the archive finds when it is started directly; and how much of
// its stack the installation never reached.
#include <cstdio>
#include <string>

#include "dos/dos_box.h"

namespace {

constexpr long kImageTarget = 16 * 1024;         // under
constexpr long kProgramBlockTarget = 12 * 1024;  // at most; 24,080 bytes with a 16 KB stack
constexpr long kBlockHeader = 16;                // DOS's header paragraph before every block

const char* Verdict(bool met) {
  return met ? "met" : "MISSED";
}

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
  const ArchiveRun& direct = run.archiveRuns[0];
  const ArchiveRun& started = run.archiveRuns[1];
  const long imageBytes = static_cast<long>(image.size());
  const long programBlock = started.starterParagraphs * 16;
  const long environmentBlock = started.environmentParagraphs * 16;
  const long freeDirect = direct.freeParagraphs * 16;
  const long freeStarted = started.freeParagraphs * 16;
  // The archive is owed all memory but the installer's two blocks, each with its header.
  const long freeTarget =
      freeDirect - (kProgramBlockTarget + kBlockHeader) - (environmentBlock + kBlockHeader);
  std::printf("image of DUSKINST.EXE:                 %6ld bytes (target: under %ld)  %s\n",
              imageBytes, kImageTarget, Verdict(imageBytes < kImageTarget));
  std::printf("program block while DUSKZIP.EXE runs:  %6ld bytes (target: at most %ld)  %s\n",
              programBlock, kProgramBlockTarget, Verdict(programBlock <= kProgramBlockTarget));
  std::printf(
      "environment block beside it:           %6ld bytes (DOS's copy of the environment,"
      " not in the target)\n",
      environmentBlock);
  std::printf(
      "free for DUSKZIP.EXE from the installer: %ld bytes (target: at least %ld, all but"
      " the two blocks)  %s\n",
      freeStarted, freeTarget, Verdict(freeStarted >= freeTarget));
  std::printf("free for DUSKZIP.EXE run directly:       %ld bytes\n", freeDirect);
  std::printf("stack never reached in this installation: %ld bytes (target: at least %ld)  %s\n",
              run.stackUntouched, kStackMargin, Verdict(run.stackUntouched >= kStackMargin));
  return 0;
}
