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

// The carrying text of each form: at most this many characters of a line pass at a time.
constexpr uint16_t kAddingCarry = 80;
constexpr uint16_t kRemovingCarry = 255;

// Copies one whole line, whatever its length, in pieces of at most `carry` characters. An entry
// line is dropped when asked; only a line that ends within its first piece can be one.
void CopyLine(TextFile& list, TextFile& temporary, uint16_t carry, bool dropEntryLines) {
  BoundedText<kRemovingCarry> piece;
  bool lineEnded = false;
  Check(ReadTextPieceInto(list, piece.bytes, carry, piece.length, lineEnded), kSourceFile);
  if (lineEnded && dropEntryLines && IsEntryLine(TextOf(piece))) return;
  while (!lineEnded) {
    Check(WriteTextPiece(temporary, TextOf(piece)), kSourceFile);
    Check(ReadTextPieceInto(list, piece.bytes, carry, piece.length, lineEnded), kSourceFile);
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
  const bool adding = form == HostListForm::kAdding;
  while (!AtEnd(list)) CopyLine(list, temporary, adding ? kAddingCarry : kRemovingCarry, !adding);
  if (adding) {
    Check(WriteTextLine(temporary, ModuleCommandLine), kSourceFile);
    Check(WriteTextLine(temporary, ModuleTitleLine), kSourceFile);
  }
  Check(CloseText(temporary), kSourceFile);
  Check(CloseText(list), kSourceFile);
  Check(DeleteFile(kListName), kSourceFile);
  Check(RenameFile(kTemporaryName, kListName), kSourceFile);
}
