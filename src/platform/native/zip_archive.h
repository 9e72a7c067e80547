// A ZIP archive read through a file handle: its end record, its directory's entries one by one,
// and where each member's data starts. A self-unpacking archive is a program with the ZIP data
// behind it, and the offsets in its directory may count from the file's start or from the ZIP
// data's start: the reader finds out which from where the directory really lies.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/native/dos_date_time.h"

// What keeps an archive, or one member's record, from being read.
enum class ArchiveFault : uint8_t {
  kNone,
  kNoArchive,     // no ZIP data in the file
  kCutShort,      // the file ends before the archive does
  kDamaged,       // a record is not where the directory says, or not what it should be
  kSeveralDisks,  // the archive spans several disks
  kTooLarge,      // sizes or offsets beyond 4 GB (ZIP64)
  kReadFailed,    // the disk refused a read
  kOverlapping,   // two members' records or data share bytes of the file
  kOverclaimed,   // the members would unpack to more than deflate can make of their bytes
};

// The most deflate makes of one packed byte, about 1032 to 1: what an archive can honestly hold.
constexpr uint64_t kMostUnpackedPerPackedByte = 1032;

struct ZipArchive {
  FileHandle handle;
  uint64_t size;          // of the whole file
  uint64_t bias;          // added to every offset the directory gives
  uint64_t nextEntry;     // where the next directory entry lies in the file
  uint64_t directoryEnd;  // where the directory ends in the file
  uint16_t entriesLeft;   // directory entries not yet read
};

// One member as the directory describes it; the local header is trusted for nothing else.
struct ZipMember {
  uint16_t madeBy;  // the archiving host in the high byte
  uint16_t flags;
  uint16_t method;
  uint32_t crc;
  uint32_t packedSize;
  uint32_t size;
  uint32_t externalAttributes;
  uint64_t localHeader;  // in the file, bias applied
  std::string name;      // as stored: code page 437, or UTF-8 when the flag says so
};

constexpr uint16_t kZipEncrypted = 0x0001;
constexpr uint16_t kZipUtf8Name = 0x0800;
constexpr uint16_t kZipStored = 0;
constexpr uint16_t kZipDeflated = 8;

// Finds the archive in the open file. `dataStart` is where the ZIP data would begin behind the
// program (0 when unknown): a local header there with no end record means the file is cut short.
ArchiveFault OpenZipArchive(FileHandle handle, uint64_t dataStart, ZipArchive* archive);

// Before any member is unpacked: every member's local header and data lie within the file, none
// overlaps another's, and all of them unpack to no more than kMostUnpackedPerPackedByte times
// their packed bytes. The archive reads from its first member again afterwards.
ArchiveFault CheckZipMembers(ZipArchive* archive);

// Reads the next directory entry; only while `entriesLeft` is above 0.
ArchiveFault NextZipMember(ZipArchive* archive, ZipMember* member);

// Sets the handle's read position to the member's data, past its local header, and gives the
// time the local header says the member was last written.
ArchiveFault SeekMemberData(ZipArchive* archive, const ZipMember& member, DosDateTime* stamp);
