// What a native host supplies to the shared native pieces (the stand-ins for DOS programs it
// lacks) beside the backend contract. Paths are DOS paths as the disk calls take them; each call
// gives 0 or the DosCode of dos_codes.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/native/dos_date_time.h"

// The string's bytes as the disk and console calls take them.
inline Text TextOfString(const std::string& text) {
  return Text{text.data(), static_cast<uint16_t>(text.size())};
}

// Between these two calls an archive unpacks into the current directory: the disk calls follow no
// link below it (a link on a member's way fails the call as a missing path), and may keep what
// they learn of a directory's names, so that each member costs the same however many came
// before it.
void StartUnpacking();
void EndUnpacking();

// Makes every directory of `path` that is missing, `path` itself included, in one walk down from
// where the path starts. The codes of MakeDirectory; a name on the way, the last included, that
// is no directory the disk calls enter gives 3.
DosCode MakeDirectoryPath(Text path);

// Shows each byte at the cursor as its code page 437 glyph, a control byte too, as ShowText
// shows the others: a name from outside is shown as it is spelt and moves or rings nothing.
void ShowGlyphs(Text text);

enum class EntryKind : uint8_t {
  kMissing,
  kFile,       // a regular file
  kDirectory,  // a directory the disk calls would enter
  kOther,      // a link not entered, a FIFO, a device
};

// What `path` names, and the last name's DOS spelling as it stands on the disk.
DosCode LookUpEntry(Text path, EntryKind* kind, std::string* dosName);

// True when both paths name one existing entry.
bool NameSameEntry(Text first, Text second);

// Renames the file `from` to `to`, replacing an older regular file there that is not read-only
// (else kAccessDenied); kNotSameDevice across drives. Both directories are synced.
DosCode RenameReplacing(Text from, Text to);

// The size of the open file.
DosCode FileSizeOf(FileHandle handle, uint64_t* size);

// The next read of the handle starts `offset` bytes into the file.
DosCode SeekFile(FileHandle handle, uint64_t offset);

// Gives the file written through `handle`, all of whose bytes are written, this last-written
// time, as an unpacking DOS program does; a date or time no calendar holds changes nothing.
void SetFileDateTime(FileHandle handle, DosDateTime stamp);

// Closes each handle as CloseFile does, giving its code in `codes`. A host may make the written
// files durable side by side, so that their syncs share the disk's waits.
void CloseFiles(const FileHandle* handles, uint16_t count, DosCode* codes);
