#include "install/text_file.h"

#include "install/text_blocks.h"

namespace {

constexpr char kLineEnd[] = {kCarriageReturn, kLineFeed};

// Fetches the next block, the last one being used up, unless the text has ended. The block is
// cut at its first Ctrl-Z, where the text ends, so the line scans look for the CR alone.
DosCode Refill(TextFile& file) {
  if (file.textEnded) return kSuccess;
  uint16_t got = 0;
  DosCode code = ReadFromFile(file.handle, file.buffer, kTextBufferSize, &got);
  if (code != kSuccess) return code;
  file.textEnded = CutAtCtrlZ(file, 0, got) || got == 0;
  return kSuccess;
}

// Makes the next byte of the text available; `present` is false at the end of the text.
// Inline, as it runs a few times per line.
inline DosCode Fetch(TextFile& file, bool& present) {
  DosCode code = file.position == file.count ? Refill(file) : kSuccess;
  present = file.position < file.count;
  return code;
}

// The offset of the first CR in `bytes[0..length)`, or `length` if there is none.
uint16_t RunBeforeCarriageReturn(const uint8_t* bytes, uint16_t length) {
  const void* found = __builtin_memchr(bytes, kCarriageReturn, length);
  return found ? static_cast<uint16_t>(static_cast<const uint8_t*>(found) - bytes) : length;
}

// Passes over the rest of a line end whose CR is next: the CR and one LF right behind it.
inline DosCode SkipLineEnd(TextFile& file) {
  ++file.position;
  bool present = false;
  DosCode code = Fetch(file, present);
  if (present && file.buffer[file.position] == kLineFeed) ++file.position;
  return code;
}

// Gives the collected bytes to the operating system in one write.
DosCode HandOver(TextFile& file) {
  return HandOverBytes(file, file.buffer, file.count);
}

// Collects the bytes in the buffer, handing it over each time it is full.
DosCode PutBytes(TextFile& file, const char* bytes, uint16_t length) {
  for (;;) {
    const uint16_t room = kTextBufferSize - file.count;
    const uint16_t part = length < room ? length : room;
    __builtin_memcpy(file.buffer + file.count, bytes, part);
    file.count = static_cast<uint16_t>(file.count + part);
    if (file.count < kTextBufferSize) return kSuccess;
    DosCode code = HandOver(file);
    if (code != kSuccess) return code;
    bytes += part;
    length = static_cast<uint16_t>(length - part);
  }
}

DosCode Open(TextFile& file, DosCode code, TextFileState state) {
  if (code != kSuccess) return code;
  file.state = state;
  file.count = 0;
  file.position = 0;
  file.textEnded = false;
  return kSuccess;
}

}  // namespace

DosCode OpenTextRead(TextFile& file, Text name) {
  return Open(file, OpenFileToRead(name, &file.handle), TextFileState::kReading);
}

DosCode CreateText(TextFile& file, Text name) {
  return Open(file, CreateFile(name, &file.handle), TextFileState::kWriting);
}

DosCode AtTextEnd(TextFile& file, bool& atEnd) {
  if (file.state != TextFileState::kReading) return kNotOpenForInput;
  bool present = false;
  DosCode code = Fetch(file, present);
  atEnd = !present;
  return code;
}

DosCode ReadTextPieceInto(TextFile& file, char* into, uint16_t capacity, uint16_t& length,
                          bool& lineEnded) {
  length = 0;
  lineEnded = false;
  if (file.state != TextFileState::kReading) return kNotOpenForInput;
  // Counted here, not in `length`: a store through it could alter the file's fields.
  uint16_t taken = 0;
  bool present = false;
  DosCode code = kSuccess;
  for (;;) {
    code = Fetch(file, present);
    if (code != kSuccess) break;
    if (!present || file.buffer[file.position] == kCarriageReturn) {
      lineEnded = true;
      if (present) code = SkipLineEnd(file);
      break;
    }
    if (taken == capacity) break;
    // The run up to a CR, the block's end or the capacity; a CR is met again at the loop's top.
    const uint16_t position = file.position;
    const uint16_t available = file.count - position;
    const uint16_t room = capacity - taken;
    const uint16_t run =
        RunBeforeCarriageReturn(file.buffer + position, available < room ? available : room);
    __builtin_memcpy(into + taken, file.buffer + position, run);
    taken = static_cast<uint16_t>(taken + run);
    file.position = static_cast<uint16_t>(position + run);
  }
  length = taken;
  return code;
}

DosCode WriteTextPiece(TextFile& file, Text text) {
  if (file.state != TextFileState::kWriting) return kNotOpenForOutput;
  return PutBytes(file, text.bytes, text.length);
}

DosCode WriteTextLine(TextFile& file, Text text) {
  DosCode code = WriteTextPiece(file, text);
  return code != kSuccess ? code : PutBytes(file, kLineEnd, sizeof kLineEnd);
}

DosCode CloseText(TextFile& file) {
  if (file.state == TextFileState::kClosed) return kFileNotOpen;
  DosCode handedOver = kSuccess;
  if (file.state == TextFileState::kWriting && file.count > 0) handedOver = HandOver(file);
  file.state = TextFileState::kClosed;
  DosCode closed = CloseFile(file.handle);
  return handedOver != kSuccess ? handedOver : closed;
}
