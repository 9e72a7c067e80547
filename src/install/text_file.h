// DOS text files over raw file handles: one buffer per file (128 bytes on DOS) and the line rules.
// A line ends at CR (one LF right behind it belongs to the line end), the text ends at the first
// Ctrl-Z or the end of the file, and written lines end in CR LF with no Ctrl-Z ever written.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/bounded_text.h"

// The faults of a text file are kDiskFull, kFileNotOpen (closing a file that is not open),
// kNotOpenForInput and kNotOpenForOutput of dos_codes.h.

// The buffer of each open text file: a build constant. DOS leaves a file 128 bytes and its build
// says so; a host with room fetches and hands over whole blocks of its own size, so it keeps no
// second buffer.
#ifdef DUSKINST_TEXT_BUFFER_SIZE
inline constexpr uint16_t kTextBufferSize = DUSKINST_TEXT_BUFFER_SIZE;
#else
inline constexpr uint16_t kTextBufferSize = 32 * 1024;
#endif

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCtrlZ = 26;

// Where the buffer is larger than DOS's, CopyTextLines finds the line ends of a whole block at
// once and hands whole runs of lines over; DOS's 128 bytes are used up every few lines, so there
// lines go one at a time, in less code. The block scan looks at 64 bytes at a time, so a look
// that starts in the text may reach 63 bytes past it.
constexpr bool kCopiesWholeRuns = kTextBufferSize > 128;
constexpr uint16_t kScanSlack = kCopiesWholeRuns ? 63 : 0;

enum class TextFileState : uint8_t { kClosed, kReading, kWriting };

// One text file. Opening it sets every field; value-initialised (`TextFile file{};`) it is
// closed, so that closing it before it was opened gives kFileNotOpen.
// Reading: `buffer[position..count)` is the unread text of the last block fetched, cut at a
// Ctrl-Z; `textEnded` is set once nothing more is to be fetched: the operating system had no
// more bytes, or a Ctrl-Z was met. Writing: `buffer[0..count)` is collected.
struct TextFile {
  FileHandle handle;
  TextFileState state;
  bool textEnded;
  uint16_t count;
  uint16_t position;
  uint8_t buffer[kTextBufferSize + kScanSlack];
};

// Opens an existing file for reading at its first byte; never creates one.
DosCode OpenTextRead(TextFile& file, Text name);

// Creates the file, or empties an existing one, and opens it for writing.
DosCode CreateText(TextFile& file, Text name);

// True in `atEnd` when nothing of the text is left; consumes nothing.
DosCode AtTextEnd(TextFile& file, bool& atEnd);

// The next piece of the current line, at most `capacity` characters. `lineEnded` tells whether
// the line ended behind the piece (its line end is then consumed) or goes on in the next piece.
DosCode ReadTextPieceInto(TextFile& file, char* into, uint16_t capacity, uint16_t& length,
                          bool& lineEnded);

// The bytes of `text`, without a line end.
DosCode WriteTextPiece(TextFile& file, Text text);

// The bytes of `text`, then CR LF.
DosCode WriteTextLine(TextFile& file, Text text);

// Hands over the bytes still collected and closes the file.
DosCode CloseText(TextFile& file);

// Where kCopiesWholeRuns: the rest of the text of `from`, which stands at the start of a line,
// written to `to` line by line, each line whole and ending in CR LF, but for the lines equal to
// one of `dropped[0..droppedCount)` (each shorter than a block), which are left out. The bytes
// are those of reading each line whole and writing it with WriteTextLine; runs of lines go over
// as they lie in `from`'s buffer, large ones straight from it.
DosCode CopyTextLines(TextFile& from, TextFile& to, const Text* dropped, uint16_t droppedCount);

template <uint16_t Capacity>
DosCode ReadTextPiece(TextFile& file, BoundedText<Capacity>& piece, bool& lineEnded) {
  return ReadTextPieceInto(file, piece.bytes, Capacity, piece.length, lineEnded);
}

inline DosCode WriteTextLine(TextFile& file, Text first, Text second) {
  DosCode code = WriteTextPiece(file, first);
  return code != kSuccess ? code : WriteTextLine(file, second);
}
