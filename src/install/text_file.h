// DOS text files over raw file handles: a 128-byte buffer per file and the line rules. A line
// ends at CR (one LF right behind it belongs to the line end), the text ends at the first Ctrl-Z
// or the end of the file, and written lines end in CR LF with no Ctrl-Z ever written.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"
#include "platform/disk_services.h"

// The faults of a text file are kDiskFull, kFileNotOpen (closing a file that is not open),
// kNotOpenForInput and kNotOpenForOutput of dos_codes.h.

constexpr uint8_t kTextBufferSize = 128;

enum class TextFileState : uint8_t { kClosed, kReading, kWriting };

// One text file. Start it value-initialised (`TextFile file{};`), which makes it closed.
// Reading: `buffer[position..count)` is the unread part of the last block fetched; `fileEnded`
// is set once the operating system has no more bytes. Writing: `buffer[0..count)` is collected.
struct TextFile {
  FileHandle handle;
  TextFileState state;
  uint8_t count;
  uint8_t position;
  bool fileEnded;
  uint8_t buffer[kTextBufferSize];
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

template <uint16_t Capacity>
DosCode ReadTextPiece(TextFile& file, BoundedText<Capacity>& piece, bool& lineEnded) {
  return ReadTextPieceInto(file, piece.bytes, Capacity, piece.length, lineEnded);
}

inline DosCode WriteTextLine(TextFile& file, Text first, Text second) {
  DosCode code = WriteTextPiece(file, first);
  return code != 0 ? code : WriteTextLine(file, second);
}
