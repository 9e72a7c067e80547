#include "install/text_file.h"

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCtrlZ = 26;

// Makes the next byte of the text available, fetching a block when the last one is used up.
// `present` is false at the end of the text: no more bytes, or a Ctrl-Z next.
DosCode PeekByte(TextFile& file, bool& present) {
  if (file.position == file.count && !file.fileEnded) {
    uint16_t got = 0;
    DosCode code = ReadFile(file.handle, file.buffer, kTextBufferSize, &got);
    if (code != 0) return code;
    file.position = 0;
    file.count = static_cast<uint8_t>(got);
    file.fileEnded = got == 0;
  }
  present = file.position < file.count && file.buffer[file.position] != kCtrlZ;
  return 0;
}

DosCode NextIs(TextFile& file, uint8_t byte, bool& is) {
  bool present = false;
  DosCode code = PeekByte(file, present);
  is = present && file.buffer[file.position] == byte;
  return code;
}

// Passes over a line end at the current position, if there is one: CR and one LF behind it.
DosCode SkipLineEnd(TextFile& file) {
  bool is = false;
  DosCode code = NextIs(file, kCarriageReturn, is);
  if (code != 0 || !is) return code;
  ++file.position;
  code = NextIs(file, kLineFeed, is);
  if (is) ++file.position;
  return code;
}

// Passes over everything up to and including the next line end, never past the end of the text.
DosCode SkipRestOfLine(TextFile& file) {
  for (;;) {
    bool present = false;
    DosCode code = PeekByte(file, present);
    if (code != 0 || !present) return code;
    if (file.buffer[file.position] == kCarriageReturn) return SkipLineEnd(file);
    ++file.position;
  }
}

// Gives the collected bytes to the operating system in one write.
DosCode HandOver(TextFile& file) {
  uint16_t count = file.count;
  uint16_t taken = 0;
  file.count = 0;
  DosCode code = WriteFile(file.handle, file.buffer, count, &taken);
  if (code != 0) return code;
  return taken < count ? kDiskFull : 0;
}

DosCode PutByte(TextFile& file, uint8_t byte) {
  file.buffer[file.count++] = byte;
  return file.count == kTextBufferSize ? HandOver(file) : 0;
}

DosCode Open(TextFile& file, DosCode code, TextFileState state) {
  if (code != 0) return code;
  file.state = state;
  file.count = 0;
  file.position = 0;
  file.fileEnded = false;
  return 0;
}

}  // namespace

DosCode OpenTextRead(TextFile& file, Text name) {
  return Open(file, OpenFile(name, &file.handle), TextFileState::kReading);
}

DosCode CreateText(TextFile& file, Text name) {
  return Open(file, CreateFile(name, &file.handle), TextFileState::kWriting);
}

DosCode AtTextEnd(TextFile& file, bool& atEnd) {
  if (file.state != TextFileState::kReading) return kNotOpenForInput;
  bool present = false;
  DosCode code = PeekByte(file, present);
  atEnd = !present;
  return code;
}

DosCode ReadTextPieceInto(TextFile& file, char* into, uint16_t capacity, uint16_t& length,
                          bool& lineEnded) {
  length = 0;
  lineEnded = false;
  if (file.state != TextFileState::kReading) return kNotOpenForInput;
  for (;;) {
    bool present = false;
    DosCode code = PeekByte(file, present);
    if (code != 0) return code;
    if (!present || file.buffer[file.position] == kCarriageReturn) break;
    if (length == capacity) return 0;
    into[length++] = static_cast<char>(file.buffer[file.position++]);
  }
  lineEnded = true;
  return SkipLineEnd(file);
}

DosCode ReadTextLineInto(TextFile& file, char* into, uint16_t capacity, uint16_t& length) {
  bool lineEnded = false;
  DosCode code = ReadTextPieceInto(file, into, capacity, length, lineEnded);
  if (code != 0 || lineEnded) return code;
  return SkipRestOfLine(file);
}

DosCode WriteTextPiece(TextFile& file, Text text) {
  if (file.state != TextFileState::kWriting) return kNotOpenForOutput;
  for (uint16_t i = 0; i < text.length; ++i) {
    DosCode code = PutByte(file, static_cast<uint8_t>(text.bytes[i]));
    if (code != 0) return code;
  }
  return 0;
}

DosCode EndTextLine(TextFile& file) {
  if (file.state != TextFileState::kWriting) return kNotOpenForOutput;
  DosCode code = PutByte(file, kCarriageReturn);
  return code != 0 ? code : PutByte(file, kLineFeed);
}

DosCode CloseText(TextFile& file) {
  if (file.state == TextFileState::kClosed) return kFileNotOpen;
  DosCode handedOver = 0;
  if (file.state == TextFileState::kWriting && file.count > 0) handedOver = HandOver(file);
  file.state = TextFileState::kClosed;
  DosCode closed = CloseFile(file.handle);
  return handedOver != 0 ? handedOver : closed;
}
