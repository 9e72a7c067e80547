#include "install/host_list.h"

#include "install/text_file.h"
#include "platform/disk_services.h"

namespace {

constexpr uint16_t kSourceFile = 4;

constexpr Text kListName = TextOf("3RDPARTY.DAT");
constexpr Text kTemporaryName = TextOf("3RDPARTY.TMP");

bool IsEntryLine(Text line) {
  return TextsEqual(line, ModuleTitleLine) || TextsEqual(line, ModuleCommandLine);
}

// Copies one whole line, whatever its length, in pieces of the carrying text. An entry line is
// dropped when asked; only a line that ends within its first piece can be one.
template <uint16_t Capacity>
void CopyLine(TextFile& list, TextFile& temporary, bool dropEntryLines) {
  BoundedText<Capacity> piece;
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

}  // namespace

void RewriteHostList(HostListForm form) {
  TextFile list{};
  TextFile temporary{};
  Check(OpenTextRead(list, kListName), kSourceFile);
  Check(CreateText(temporary, kTemporaryName), kSourceFile);
  while (!AtEnd(list)) {
    if (form == HostListForm::kAdding) CopyLine<80>(list, temporary, false);
    if (form == HostListForm::kRemoving) CopyLine<255>(list, temporary, true);
  }
  if (form == HostListForm::kAdding) {
    Check(WriteTextLine(temporary, ModuleCommandLine), kSourceFile);
    Check(WriteTextLine(temporary, ModuleTitleLine), kSourceFile);
  }
  Check(CloseText(temporary), kSourceFile);
  Check(CloseText(list), kSourceFile);
  Check(DeleteFile(kListName), kSourceFile);
  Check(RenameFile(kTemporaryName, kListName), kSourceFile);
}
