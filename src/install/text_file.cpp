#include "install/text_file.h"

#include <cstddef>

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCtrlZ = 26;

// Fetches the next block, the last one being used up, unless the file has ended.
DosCode Refill(TextFile& file) {
  if (file.fileEnded) return 0;
  uint16_t got = 0;
  DosCode code = ReadFile(file.handle, file.buffer, kTextBufferSize, &got);
  if (code != 0) return code;
  file.position = 0;
  file.count = static_cast<uint8_t>(got);
  file.fileEnded = got == 0;
  return 0;
}

// Makes the next byte of the text available; `present` is false at the end of the text: no
// more bytes, or a Ctrl-Z next. Inline, as it runs a few times per line.
inline DosCode PeekByte(TextFile& file, bool& present) {
  DosCode code = file.position == file.count ? Refill(file) : 0;
  present = file.position < file.count && file.buffer[file.position] != kCtrlZ;
  return code;
}

DosCode NextIs(TextFile& file, uint8_t byte, bool& is) {
  bool present = false;
  DosCode code = PeekByte(file, present);
  is = present && file.buffer[file.position] == byte;
  return code;
}

// Passes over the rest of a line end whose CR is next: the CR and one LF right behind it.
DosCode SkipLineEnd(TextFile& file) {
  ++file.position;
  bool is = false;
  DosCode code = NextIs(file, kLineFeed, is);
  if (is) ++file.position;
  return code;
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

// Copies line characters out of the block fetched, up to a CR, a Ctrl-Z, the block's end or
// `capacity`. Plain text moves a machine word at a time and each word is stored whole, so bytes
// behind the run may change, never beyond `capacity`. Gives the new length.
uint16_t TakeRun(TextFile& file, char* into, uint16_t length, uint16_t capacity) {
  using Word = unsigned long;  // 64 bits here, 32 on DOS
  constexpr size_t kWordSize = sizeof(Word);
  constexpr Word kOnes = ~Word{0} / 255;
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a word's first byte is its lowest");
  const uint8_t* from = file.buffer + file.position;
  char* to = into + length;
  const size_t available = file.count - file.position;
  const size_t room = capacity - length;
  const size_t limit = available < room ? available : room;
  size_t done = 0;
  for (;;) {
    while (done + kWordSize <= limit) {
      Word word;
      __builtin_memcpy(&word, from + done, kWordSize);
      __builtin_memcpy(to + done, &word, kWordSize);
      // The lowest flag marks the first byte below 32 (as CR and Ctrl-Z are) exactly; flags
      // above it may be false.
      const Word below = (word - kOnes * 32) & ~word & (kOnes * 128);
      if (below != 0) {
        done += __builtin_ctzl(below) / 8;
        break;
      }
      done += kWordSize;
    }
    if (done == limit || from[done] == kCarriageReturn || from[done] == kCtrlZ) break;
    to[done] = static_cast<char>(from[done]);
    ++done;
  }
  file.position = static_cast<uint8_t>(file.position + done);
  return static_cast<uint16_t>(length + done);
}

DosCode PutByte(TextFile& file, uint8_t byte) {
  file.buffer[file.count++] = byte;
  return file.count == kTextBufferSize ? HandOver(file) : 0;
}

// Collects the bytes in the buffer, handing it over each time it is full.
DosCode PutBytes(TextFile& file, const char* bytes, uint16_t length) {
  while (length > 0) {
    const uint16_t room = kTextBufferSize - file.count;
    const uint16_t part = length < room ? length : room;
    __builtin_memcpy(file.buffer + file.count, bytes, part);
    file.count = static_cast<uint8_t>(file.count + part);
    bytes += part;
    length = static_cast<uint16_t>(length - part);
    if (file.count < kTextBufferSize) continue;
    DosCode code = HandOver(file);
    if (code != 0) return code;
  }
  return 0;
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
  bool present = false;
  for (;;) {
    DosCode code = PeekByte(file, present);
    if (code != 0) return code;
    if (!present || file.buffer[file.position] == kCarriageReturn) break;
    if (length == capacity) return 0;
    length = TakeRun(file, into, length, capacity);
  }
  lineEnded = true;
  return present ? SkipLineEnd(file) : 0;
}

DosCode WriteTextPiece(TextFile& file, Text text) {
  if (file.state != TextFileState::kWriting) return kNotOpenForOutput;
  return PutBytes(file, text.bytes, text.length);
}

DosCode WriteTextLine(TextFile& file, Text text) {
  DosCode code = WriteTextPiece(file, text);
  if (code == 0) code = PutByte(file, kCarriageReturn);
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
