#include "install/host_list.h"

#include "install/run_error_checks.h"
#include "install/text_file.h"

namespace {

// The run-error location of each check of this file.
constexpr RunErrorLocation kOpeningList{kHostListSource, 0x01};
constexpr RunErrorLocation kCreatingTemporary{kHostListSource, 0x02};
constexpr RunErrorLocation kCopyingRuns{kHostListSource, 0x03};
constexpr RunErrorLocation kFindingListEnd{kHostListSource, 0x04};
constexpr RunErrorLocation kReadingLine{kHostListSource, 0x05};
constexpr RunErrorLocation kWritingPiece{kHostListSource, 0x06};
constexpr RunErrorLocation kReadingPiece{kHostListSource, 0x07};
constexpr RunErrorLocation kWritingLine{kHostListSource, 0x08};
constexpr RunErrorLocation kWritingCommandLine{kHostListSource, 0x09};
constexpr RunErrorLocation kWritingTitleLine{kHostListSource, 0x0A};
constexpr RunErrorLocation kClosingTemporary{kHostListSource, 0x0B};
constexpr RunErrorLocation kClosingList{kHostListSource, 0x0C};
constexpr RunErrorLocation kDeletingList{kHostListSource, 0x0D};
constexpr RunErrorLocation kRenamingTemporary{kHostListSource, 0x0E};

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
  Check(ReadTextPiece(list, piece, lineEnded), kReadingLine);
  if (lineEnded && dropEntryLines && IsEntryLine(TextOf(piece))) return;
  while (!lineEnded) {
    Check(WriteTextPiece(temporary, TextOf(piece)), kWritingPiece);
    Check(ReadTextPiece(list, piece, lineEnded), kReadingPiece);
  }
  Check(WriteTextLine(temporary, TextOf(piece)), kWritingLine);
}

bool AtEnd(TextFile& list) {
  bool atEnd = true;
  Check(AtTextEnd(list, atEnd), kFindingListEnd);
  return atEnd;
}

constexpr Text kEntryLines[] = {ModuleCommandLine, ModuleTitleLine};

// A buffer larger than DOS's takes whole runs of lines; DOS's goes line by line.
void CopyLines(TextFile& list, TextFile& temporary, bool adding) {
  if constexpr (kCopiesWholeRuns)
    Check(CopyTextLines(list, temporary, kEntryLines, adding ? 0 : 2), kCopyingRuns);
  else
    while (!AtEnd(list)) CopyLine(list, temporary, !adding);
}

}  // namespace

void RewriteHostList(HostListForm form) {
  TextFile list;
  TextFile temporary;
  Check(OpenTextRead(list, kListName), kOpeningList);
  Check(CreateText(temporary, kTemporaryName), kCreatingTemporary);
  const bool adding = form == HostListForm::kAdding;
  CopyLines(list, temporary, adding);
  if (adding) {
    Check(WriteTextLine(temporary, ModuleCommandLine), kWritingCommandLine);
    Check(WriteTextLine(temporary, ModuleTitleLine), kWritingTitleLine);
  }
  Check(CloseText(temporary), kClosingTemporary);
  Check(CloseText(list), kClosingList);
  Check(DeleteFile(kListName), kDeletingList);
  Check(RenameFile(kTemporaryName, kListName), kRenamingTemporary);
}
