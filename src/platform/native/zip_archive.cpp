// The ZIP records, each checked against the file's size before it is believed.
#include "platform/native/zip_archive.h"

#include <algorithm>
#include <vector>

#include "platform/native/native_host.h"

namespace {

// These hold the signatures as Long returns them, low byte first, so the bytes 50 4B 05 06 in the
// file compare equal to kEndSignature.
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kDirectorySignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint16_t kEndSize = 22;
constexpr uint16_t kDirectoryEntrySize = 46;
constexpr uint16_t kLocalHeaderSize = 30;
// The comment's length is a 16-bit field, so an end record starts at most 22 + 65535 bytes before
// the file's end.
constexpr uint32_t kLongestComment = 0xFFFF;

uint16_t Word(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t Long(const uint8_t* at) {
  // The upper half is widened before the shift: as a plain int, a half of 0x8000 or more would
  // overflow when shifted by 16.
  return static_cast<uint32_t>(Word(at)) | static_cast<uint32_t>(Word(at + 2)) << 16;
}

// Exactly `count` bytes from `offset`, or why not.
ArchiveFault ReadAt(const ZipArchive& archive, uint64_t offset, uint8_t* into, uint16_t count) {
  // The offset is tested first, so the subtraction cannot wrap; adding offset and count instead
  // could overflow on a huge offset.
  if (offset > archive.size || count > archive.size - offset) return ArchiveFault::kCutShort;
  uint16_t got = 0;
  if (SeekFile(archive.handle, offset) != kSuccess ||
      ReadFromFile(archive.handle, into, count, &got) != kSuccess)
    return ArchiveFault::kReadFailed;
  // A short read despite the size check means the file holds less than the size taken when it was
  // opened.
  return got == count ? ArchiveFault::kNone : ArchiveFault::kCutShort;
}

// The last end record in the file's tail whose comment ends with the file; its offset in `*at`.
bool FindEndRecord(const uint8_t* tail, uint32_t length, uint32_t* at) {
  // Runs from the last place a whole record fits down to 0: a length of 22 tries offset 0 alone,
  // and anything shorter skips the loop instead of wrapping below zero.
  for (uint32_t i = length >= kEndSize ? length - kEndSize + 1 : 0; i-- > 0;) {
    // The signature can also occur by chance in packed data or in the comment, so the comment must
    // end exactly with the tail. In a tail of 100 bytes, a record at 70 counts only if its comment
    // length is 8, as 70 + 22 + 8 = 100.
    if (Long(tail + i) == kEndSignature && i + kEndSize + Word(tail + i + 20) == length) {
      *at = i;
      return true;
    }
  }
  return false;
}

// No end record: a local header where the ZIP data should start says that it was cut off.
ArchiveFault WithoutEndRecord(const ZipArchive& archive, uint64_t dataStart) {
  uint8_t header[4];
  if (dataStart == 0 || ReadAt(archive, dataStart, header, 4) != ArchiveFault::kNone)
    return ArchiveFault::kNoArchive;
  return Long(header) == kLocalSignature ? ArchiveFault::kCutShort : ArchiveFault::kNoArchive;
}

ArchiveFault ReadEndRecord(ZipArchive* archive, const uint8_t* end, uint64_t endAt) {
  uint16_t disk = Word(end + 4), directoryDisk = Word(end + 6);
  uint16_t entriesHere = Word(end + 8), entries = Word(end + 10);
  uint32_t directorySize = Long(end + 12), directoryOffset = Long(end + 16);
  // A field with all bits set is ZIP64's mark that the real value is stored elsewhere, so it must
  // not be used as a count, size or offset.
  if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
    return ArchiveFault::kTooLarge;
  if (disk != 0 || directoryDisk != 0 || entriesHere != entries) return ArchiveFault::kSeveralDisks;
  // The directory ends where the end record starts; what lies before its stated offset is the
  // program in front of an archive whose offsets were not adjusted.
  if (uint64_t{directoryOffset} + directorySize > endAt) return ArchiveFault::kDamaged;
  // With endAt 10600, a directory of 100 bytes and a stated offset of 500, the bias is 10000 and
  // the first entry lies at 10500. Had the offsets been adjusted, the stated offset would be 10500
  // and the bias 0. The check above keeps this from going below zero.
  archive->bias = endAt - directorySize - directoryOffset;
  archive->nextEntry = archive->bias + directoryOffset;
  archive->directoryEnd = endAt;
  archive->entriesLeft = entries;
  return ArchiveFault::kNone;
}

// The bytes of the file that one member takes: its local header, name, extra field and data.
struct MemberSpan {
  uint64_t start;
  uint64_t end;
};

// Where the member's data starts in the file, and its time, from its local header, which must be
// one.
ArchiveFault DataStartOf(const ZipArchive& archive, const ZipMember& member, uint64_t* data,
                         DosDateTime* stamp) {
  uint8_t header[kLocalHeaderSize];
  ArchiveFault fault = ReadAt(archive, member.localHeader, header, kLocalHeaderSize);
  if (fault != ArchiveFault::kNone) return fault;
  if (Long(header) != kLocalSignature) return ArchiveFault::kDamaged;
  *stamp = DosDateTime{Word(header + 12), Word(header + 10)};
  *data = member.localHeader + kLocalHeaderSize + Word(header + 26) + Word(header + 28);
  // The name and extra lengths come from the local header, since its extra field may differ in
  // length from the directory's. The sum can therefore pass the file's end, which is ruled out
  // before the subtraction.
  if (*data > archive.size || member.packedSize > archive.size - *data)
    return ArchiveFault::kCutShort;
  return ArchiveFault::kNone;
}

// Each member's span, and what they pack and unpack to in all.
ArchiveFault SpansOf(ZipArchive archive, std::vector<MemberSpan>* spans, uint64_t* packed,
                     uint64_t* unpacked) {
  // The archive is a copy, so the caller's nextEntry and entriesLeft stay at the first member. The
  // file handle is shared, though, and its read position moves.
  while (archive.entriesLeft > 0) {
    ZipMember member;
    uint64_t data = 0;
    DosDateTime stamp;
    ArchiveFault fault = NextZipMember(&archive, &member);
    if (fault == ArchiveFault::kNone) fault = DataStartOf(archive, member, &data, &stamp);
    if (fault != ArchiveFault::kNone) return fault;
    spans->push_back(MemberSpan{member.localHeader, data + member.packedSize});
    *packed += member.packedSize;
    *unpacked += member.size;
  }
  return ArchiveFault::kNone;
}

}  // namespace

ArchiveFault CheckZipMembers(ZipArchive* archive) {
  std::vector<MemberSpan> spans;
  uint64_t packed = 0, unpacked = 0;
  ArchiveFault fault = SpansOf(*archive, &spans, &packed, &unpacked);
  if (fault != ArchiveFault::kNone) return fault;
  // Once sorted by start, comparing neighbours is enough: if each span begins at or after the end
  // of the one before, no two can meet. Spans 0 to 50 and 50 to 90 pass; a second one starting at
  // 40 fails. Two entries naming the same local header fail too, as a span is at least 30 bytes
  // long.
  std::sort(spans.begin(), spans.end(),
            [](const MemberSpan& a, const MemberSpan& b) { return a.start < b.start; });
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i].start < spans[i - 1].end) return ArchiveFault::kOverlapping;
  // The limit is on the totals, not on each member. At most 65534 members of under 4 GB each keep
  // the product well within 64 bits. An archive without members passes, as 0 is not above 0.
  return unpacked > packed * kMostUnpackedPerPackedByte ? ArchiveFault::kOverclaimed
                                                        : ArchiveFault::kNone;
}

ArchiveFault OpenZipArchive(FileHandle handle, uint64_t dataStart, ZipArchive* archive) {
  *archive = ZipArchive{handle, 0, 0, 0, 0, 0};
  if (FileSizeOf(handle, &archive->size) != kSuccess) return ArchiveFault::kReadFailed;
  // Static because 65557 bytes are a lot for a stack; the buffer is shared by all calls, so two
  // must not run at once.
  static uint8_t tail[kEndSize + kLongestComment];
  uint32_t length = archive->size < sizeof tail ? static_cast<uint32_t>(archive->size)
                                                : static_cast<uint32_t>(sizeof tail);
  uint64_t tailAt = archive->size - length;
  // A read takes at most 65535 bytes.
  for (uint32_t done = 0; done < length;) {
    // A full tail takes two reads, of 65535 and 22 bytes.
    uint16_t part = static_cast<uint16_t>(length - done > 0xFFFF ? 0xFFFF : length - done);
    ArchiveFault fault = ReadAt(*archive, tailAt + done, tail + done, part);
    if (fault != ArchiveFault::kNone) return fault;
    done += part;
  }
  uint32_t endAt = 0;
  // An empty file also ends up here, with a length of 0, and comes out as kNoArchive.
  if (!FindEndRecord(tail, length, &endAt)) return WithoutEndRecord(*archive, dataStart);
  return ReadEndRecord(archive, tail + endAt, tailAt + endAt);
}

ArchiveFault NextZipMember(ZipArchive* archive, ZipMember* member) {
  uint8_t entry[kDirectoryEntrySize];
  // Bounded by the directory's end and not the file's, so an entry count that is too high cannot
  // make the end record pass for an entry.
  if (archive->nextEntry + kDirectoryEntrySize > archive->directoryEnd)
    return ArchiveFault::kDamaged;
  ArchiveFault fault = ReadAt(*archive, archive->nextEntry, entry, kDirectoryEntrySize);
  if (fault != ArchiveFault::kNone) return fault;
  if (Long(entry) != kDirectorySignature) return ArchiveFault::kDamaged;
  uint16_t nameLength = Word(entry + 28);
  uint64_t next =
      archive->nextEntry + kDirectoryEntrySize + nameLength + Word(entry + 30) + Word(entry + 32);
  // Checked before the name is allocated and read, so a damaged length cannot lead outside the
  // directory.
  if (next > archive->directoryEnd) return ArchiveFault::kDamaged;
  *member = ZipMember{Word(entry + 4),
                      Word(entry + 8),
                      Word(entry + 10),
                      Long(entry + 16),
                      Long(entry + 20),
                      Long(entry + 24),
                      Long(entry + 38),
                      0,
                      std::string(nameLength, '\0')};
  uint32_t localHeader = Long(entry + 42);
  if (member->packedSize == 0xFFFFFFFF || member->size == 0xFFFFFFFF || localHeader == 0xFFFFFFFF)
    return ArchiveFault::kTooLarge;
  if (Word(entry + 34) != 0) return ArchiveFault::kSeveralDisks;
  member->localHeader = archive->bias + localHeader;
  fault = ReadAt(*archive, archive->nextEntry + kDirectoryEntrySize,
                 reinterpret_cast<uint8_t*>(member->name.data()), nameLength);
  if (fault != ArchiveFault::kNone) return fault;
  // The archive moves on only after everything succeeded; after a fault it still stands at the
  // same entry. At 0 entries left the decrement would wrap to 65535, hence the caller's
  // precondition.
  archive->nextEntry = next;
  --archive->entriesLeft;
  return ArchiveFault::kNone;
}

ArchiveFault SeekMemberData(ZipArchive* archive, const ZipMember& member, DosDateTime* stamp) {
  uint64_t data = 0;
  ArchiveFault fault = DataStartOf(*archive, member, &data, stamp);
  if (fault != ArchiveFault::kNone) return fault;
  // This seek comes last because reading the local header moved the position. Reading another
  // directory entry moves it again, so the member's data must be read before NextZipMember is
  // called.
  return SeekFile(archive->handle, data) == kSuccess ? ArchiveFault::kNone
                                                     : ArchiveFault::kReadFailed;
}
