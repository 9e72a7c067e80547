#include "install/host_list.h"

#include "install/text_file.h"
#include "platform/disk_services.h"

namespace {

constexpr uint16_t kSourceFile = kHostListSource;

constexpr Text kListName = TextOf("3RDPARTY.DAT");
constexpr Text kTemporaryName = TextOf("3RDPARTY.TMP");

bool IsEntryLine(Text line) {
  return TextsEqual(line, ModuleTitleLine) || TextsEqual(line, ModuleCommandLine);
}

// Characters of a line per piece. Every line passes whole, so its size shows nowhere, as long as
// an entry line fits in one piece.
constexpr uint16_t kCarry = 255;

// Copies one whole line, whatever its length, piece by piece instead of cutting it: no line of
// another module's entry may be cut. An entry line, dropped when asked, ends in its first piece.
void CopyLine(TextFile& list, TextFile& temporary, bool dropEntryLines) {
  BoundedText<kCarry> piece;
  bool lineEnded = false;
  Check(ReadTextPiece(list, piece, lineEnded), kSourceFile);
  if (lineEnded && dropEntryLines && IsEntryLine(TextOf(piece))) return;
  while (!lineEnded) {
    Check(WriteTextPiece(temporary, TextOf(piece)), kSourceFile);
    Check(ReadTextPiece(list, piece, lineEnded), kSourceFile);
  }
  Check(WriteTextLine(temporary, TextOf(piece)), kSourceFile);
}

bool AtEnd(TextFile& list) {
  bool atEnd = true;
  Check(AtTextEnd(list, atEnd), kSourceFile);
  return atEnd;
}
// Defined below RewriteHostList, so that each check above keeps the line its report names.
[[gnu::always_inline]] inline void CopyLines(TextFile& list, TextFile& temporary, bool adding);
}  // namespace
void RewriteHostList(HostListForm form) {
  TextFile list;
  TextFile temporary;
  Check(OpenTextRead(list, kListName), kSourceFile);
  Check(CreateText(temporary, kTemporaryName), kSourceFile);
  const bool adding = form == HostListForm::kAdding;
  CopyLines(list, temporary, adding);
  if (adding) {
    Check(WriteTextLine(temporary, ModuleCommandLine), kSourceFile);
    Check(WriteTextLine(temporary, ModuleTitleLine), kSourceFile);
  }
  Check(CloseText(temporary), kSourceFile);
  Check(CloseText(list), kSourceFile);
  Check(DeleteFile(kListName), kSourceFile);
  Check(RenameFile(kTemporaryName, kListName), kSourceFile);
}

namespace {

constexpr Text kEntryLines[] = {ModuleCommandLine, ModuleTitleLine};

// A buffer larger than DOS's takes whole runs of lines; DOS's goes line by line.
inline void CopyLines(TextFile& list, TextFile& temporary, bool adding) {
  if constexpr (kCopiesWholeRuns)
    Check(CopyTextLines(list, temporary, kEntryLines, adding ? 0 : 2), kSourceFile);
  else
    while (!AtEnd(list)) CopyLine(list, temporary, !adding);
}

}  // namespace
