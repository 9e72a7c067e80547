// DOS text files over raw file handles: one buffer per file (128 bytes on DOS) and the line rules.
// A line ends at CR (one LF right behind it belongs to the line end), the text ends at the first
// Ctrl-Z or the end of the file, and written lines end in CR LF with no Ctrl-Z ever written.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/bounded_text.h"

// The faults of a text file are kDiskFull, kFileNotOpen (closing a file that is not open),
// kNotOpenForInput and kNotOpenForOutput of dos_codes.h.

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCtrlZ = 26;

// The three operations that run once per line of a list have their common case inline (below).
// A buffer of 128 bytes is used up every few lines, so there the general forms do all, in less
// code. The inline read takes 16-byte blocks, and one that starts in the buffer may end up to 15
// bytes past it.
constexpr bool kLinesInline = kTextBufferSize > 128;
constexpr uint16_t kLineBlockSlack = kLinesInline ? 15 : 0;

enum class TextFileState : uint8_t { kClosed, kReading, kWriting };

// One text file. Start it value-initialised (`TextFile file{};`), which makes it closed.
// Reading: `buffer[position..count)` is the unread text of the last block fetched, cut at a
// Ctrl-Z; `textEnded` is set once nothing more is to be fetched: the operating system had no
// more bytes, or a Ctrl-Z was met. Writing: `buffer[0..count)` is collected.
struct TextFile {
  FileHandle handle;
  TextFileState state;
  bool textEnded;
  uint16_t count;
  uint16_t position;
  uint8_t buffer[kTextBufferSize + kLineBlockSlack];
};

// Opens an existing file for reading at its first byte; never creates one.
DosCode OpenTextRead(TextFile& file, Text name);

// Creates the file, or empties an existing one, and opens it for writing.
DosCode CreateText(TextFile& file, Text name);

// True in `atEnd` when nothing of the text is left; consumes nothing.
inline DosCode AtTextEnd(TextFile& file, bool& atEnd);

// The next piece of the current line, at most `capacity` characters. `lineEnded` tells whether
// the line ended behind the piece (its line end is then consumed) or goes on in the next piece.
// The bytes of `into` behind the piece, up to `capacity`, may change.
inline DosCode ReadTextPieceInto(TextFile& file, char* into, uint16_t capacity, uint16_t& length,
                                 bool& lineEnded);

// The bytes of `text`, without a line end.
DosCode WriteTextPiece(TextFile& file, Text text);

// The bytes of `text`, then CR LF.
inline DosCode WriteTextLine(TextFile& file, Text text);

// Hands over the bytes still collected and closes the file.
DosCode CloseText(TextFile& file);

template <uint16_t Capacity>
DosCode ReadTextPiece(TextFile& file, BoundedText<Capacity>& piece, bool& lineEnded) {
  return ReadTextPieceInto(file, piece.bytes, Capacity, piece.length, lineEnded);
}

inline DosCode WriteTextLine(TextFile& file, Text first, Text second) {
  DosCode code = WriteTextPiece(file, first);
  return code != 0 ? code : WriteTextLine(file, second);
}

// The common case of the per-line operations: the next byte, or the whole line with its line
// end, lies in the buffer, or the line goes into it without filling it. The general forms do
// everything else, by the same rules.
DosCode AtTextEndGeneral(TextFile& file, bool& atEnd);
DosCode ReadTextPieceGeneral(TextFile& file, char* into, uint16_t capacity, uint16_t& length,
                             bool& lineEnded);
DosCode WriteTextLineGeneral(TextFile& file, Text text);

// Copies `length` bytes. Most lines of a list are 8 to 32 bytes long: those move as two
// overlapping blocks, without a call.
inline void CopyLineBytes(void* to, const void* from, uint16_t length) {
  auto* t = static_cast<uint8_t*>(to);
  auto* f = static_cast<const uint8_t*>(from);
  if (length >= 16 && length <= 32) {
    __builtin_memcpy(t, f, 16);
    __builtin_memcpy(t + length - 16, f + length - 16, 16);
  } else if (length >= 8 && length < 16) {
    __builtin_memcpy(t, f, 8);
    __builtin_memcpy(t + length - 8, f + length - 8, 8);
  } else {
    __builtin_memcpy(t, f, length);
  }
}

inline DosCode AtTextEnd(TextFile& file, bool& atEnd) {
  if (!kLinesInline || file.state != TextFileState::kReading || file.position == file.count)
    return AtTextEndGeneral(file, atEnd);
  atEnd = false;
  return 0;
}

// Sixteen bytes as one value, which the compiler keeps in a vector register where it has them.
typedef uint8_t LineBlock __attribute__((vector_size(16)));

inline DosCode ReadTextPieceInto(TextFile& file, char* into, uint16_t capacity, uint16_t& length,
                                 bool& lineEnded) {
  if (!kLinesInline || file.state != TextFileState::kReading)
    return ReadTextPieceGeneral(file, into, capacity, length, lineEnded);
  const uint16_t position = file.position;
  const uint16_t available = file.count - position;
  const uint8_t* from = file.buffer + position;
  // The line is copied and scanned for its CR a block at a time. A block is taken while it
  // starts in the text and fits the carrying text, so it may hold bytes past the text or line.
  const int limit = available < capacity - 15 ? available : capacity - 15;
  int run = 0;
  for (;; run += 16) {
    if (run >= limit) return ReadTextPieceGeneral(file, into, capacity, length, lineEnded);
    LineBlock block;
    __builtin_memcpy(&block, from + run, 16);
    __builtin_memcpy(into + run, &block, 16);
    const auto carriageReturns = block == kCarriageReturn;
    uint64_t low, high;
    __builtin_memcpy(&low, &carriageReturns, 8);
    __builtin_memcpy(&high, reinterpret_cast<const uint8_t*>(&carriageReturns) + 8, 8);
    if ((low | high) != 0) {
      run += low != 0 ? __builtin_ctzll(low) / 8 : 8 + __builtin_ctzll(high) / 8;
      break;
    }
  }
  // A CR past the text is none; the byte behind the CR must be in the buffer too, to tell
  // whether it is the LF.
  if (run + 1 >= available) return ReadTextPieceGeneral(file, into, capacity, length, lineEnded);
  file.position = static_cast<uint16_t>(position + run + 1 + (from[run + 1] == kLineFeed));
  length = static_cast<uint16_t>(run);
  lineEnded = true;
  return 0;
}

inline DosCode WriteTextLine(TextFile& file, Text text) {
  // The line must leave the buffer short of full, whose handover the general form makes.
  if (!kLinesInline || file.state != TextFileState::kWriting ||
      text.length + 2 >= kTextBufferSize - file.count)
    return WriteTextLineGeneral(file, text);
  uint8_t* to = file.buffer + file.count;
  // Every field is set before the copy: as far as the compiler knows, the copy could change them.
  file.count = static_cast<uint16_t>(file.count + text.length + 2);
  to[text.length] = kCarriageReturn;
  to[text.length + 1] = kLineFeed;
  CopyLineBytes(to, text.bytes, text.length);
  return 0;
}
