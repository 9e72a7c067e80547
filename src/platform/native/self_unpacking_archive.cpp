// Unpacking member by member, in the directory's order. A member that cannot be written is
// reported in one line and the rest goes on; only a full disk stops the unpacking.
#include "platform/native/self_unpacking_archive.h"

#include <zlib.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/native/archive_member.h"
#include "platform/native/dos_reason.h"
#include "platform/native/native_host.h"
#include "platform/native/zip_archive.h"

namespace {

constexpr uint16_t kChunk = 32 * 1024;
uint8_t packed[kChunk];
uint8_t unpacked[kChunk];

// What became of one member's data.
enum class DataOutcome : uint8_t {
  kWritten,
  kBadChecksum,
  kBadData,
  kCutShort,
  kDiskFull,
  kRefused
};

// A member's name on the screen, each byte as its glyph.
void ReportLine(Text before, const std::string& name, const std::string& after) {
  WriteText(before);
  ShowGlyphs(TextOfString(name));
  WriteLine(TextOfString(after));
}

void Report(const std::string& name, const std::string& reason) {
  ReportLine(TextOf("Cannot unpack "), name, " - " + reason);
}

std::string ReasonOfFault(ArchiveFault fault) {
  switch (fault) {
    case ArchiveFault::kCutShort:
      return "The archive is cut short";
    case ArchiveFault::kSeveralDisks:
      return "The archive spans several disks";
    case ArchiveFault::kTooLarge:
      return "The archive is too large";
    case ArchiveFault::kReadFailed:
      return "Read error";
    case ArchiveFault::kOverlapping:
      return "The archive's members overlap";
    case ArchiveFault::kOverclaimed:
      return "The archive promises more than it can hold";
    default:
      return "The archive is damaged";
  }
}

std::string ReasonOfRefusal(MemberRefusal refusal) {
  switch (refusal) {
    case MemberRefusal::kFromRoot:
      return "Name starts at the root";
    case MemberRefusal::kDrive:
      return "Name holds a drive";
    case MemberRefusal::kClimbsOut:
      return "Name leads out of this directory";
    case MemberRefusal::kLink:
      return "A link, not a file";
    case MemberRefusal::kSpecialFile:
      return "Not a plain file";
    case MemberRefusal::kDevice:
      return "Name holds a device";
    case MemberRefusal::kAltered:
      return "Name part ends in a dot or space";
    default:
      return "Bad name";
  }
}

std::string ReasonOfOutcome(DataOutcome outcome, DosCode code) {
  switch (outcome) {
    case DataOutcome::kBadChecksum:
      return "Bad checksum";
    case DataOutcome::kBadData:
      return "Bad data";
    case DataOutcome::kCutShort:
      return "The archive is cut short";
    case DataOutcome::kDiskFull:
      return "Disk full";
    default:
      return ReasonOf(code);
  }
}

bool HasComName(Text path) {
  return path.length >= 4 && path.bytes[path.length - 4] == '.' &&
         UpperCase(path.bytes[path.length - 3]) == 'C' &&
         UpperCase(path.bytes[path.length - 2]) == 'O' &&
         UpperCase(path.bytes[path.length - 1]) == 'M';
}

// A DOS program: an MZ header, or a .COM name. Behind an MZ program's image is where its ZIP
// data would start.
bool IsDosProgram(Text path, FileHandle program, uint64_t* dataStart) {
  uint8_t header[6];
  uint16_t got = 0;
  *dataStart = 0;
  if (ReadFromFile(program, header, sizeof header, &got) != kSuccess) return false;
  bool mz = got >= 2 &&
            ((header[0] == 'M' && header[1] == 'Z') || (header[0] == 'Z' && header[1] == 'M'));
  if (mz && got == sizeof header) {
    uint16_t lastPageBytes = static_cast<uint16_t>((header[2] | header[3] << 8) % 512);
    uint16_t pages = static_cast<uint16_t>(header[4] | header[5] << 8);
    if (pages > 0) *dataStart = uint64_t{pages} * 512 - (lastPageBytes ? 512 - lastPageBytes : 0);
  }
  return mz || HasComName(path);
}

// Makes each directory on the way to `dosPath` (and `dosPath` itself when `whole`); one that
// exists already is fine.
DosCode MakeDirectories(const std::string& dosPath, bool whole) {
  const size_t at = whole ? dosPath.size() : dosPath.rfind('\\');
  return at == std::string::npos ? kSuccess
                                 : MakeDirectoryPath(TextOfString(dosPath.substr(0, at)));
}

// A plain file of that name is there, looked up without opening it: a member written just
// before may still be open, and a host that shares no writer's file would refuse the open.
bool FileExists(const std::string& dosPath) {
  EntryKind kind = EntryKind::kMissing;
  std::string spelt;
  return LookUpEntry(TextOfString(dosPath), &kind, &spelt) == kSuccess && kind == EntryKind::kFile;
}

// Asks before a file is replaced, unless the operator chose all of them before.
bool MayReplace(const std::string& dosPath, bool* all) {
  if (*all) return true;
  ShowGlyphs(TextOfString(dosPath));
  WriteText(TextOf(" exists. Replace it? (Y)es, (N)o, (A)ll: "));
  for (;;) {
    char key = UpperCase(static_cast<char>(ReadKeyChar()));
    if (key == 0) ReadKeyChar();  // an extended key: its scan code is no answer either
    if (key != 'Y' && key != 'N' && key != 'A') continue;
    WriteLine(Text{&key, 1});
    *all = key == 'A';
    return key != 'N';
  }
}

// The file beside `dosPath` that a replacement is written to first, so a member that fails
// loses nothing of the file it would have replaced.
std::string TemporaryBeside(const std::string& dosPath) {
  size_t at = dosPath.rfind('\\');
  return (at == std::string::npos ? "" : dosPath.substr(0, at + 1)) + "UNPACK.$$$";
}

DataOutcome WriteBytes(FileHandle file, const uint8_t* bytes, uint16_t count, DosCode* code) {
  uint16_t taken = 0;
  *code = WriteToFile(file, bytes, count, &taken);
  if (*code != kSuccess) return *code == kDiskFull ? DataOutcome::kDiskFull : DataOutcome::kRefused;
  return taken == count ? DataOutcome::kWritten : DataOutcome::kDiskFull;
}

// Reads the next run of packed bytes into the stream; false at a read that fails or comes short.
bool FeedStream(FileHandle archive, uint32_t* packedLeft, z_stream* stream) {
  if (stream->avail_in > 0 || *packedLeft == 0) return true;
  uint16_t want = static_cast<uint16_t>(*packedLeft < kChunk ? *packedLeft : kChunk);
  uint16_t got = 0;
  if (ReadFromFile(archive, packed, want, &got) != kSuccess || got != want) return false;
  *packedLeft -= got;
  stream->next_in = packed;
  stream->avail_in = got;
  return true;
}

// The member's data from the archive's read position into `file`, stored or inflated; its size
// and checksum must be the directory's.
DataOutcome CopyData(FileHandle archive, const ZipMember& member, FileHandle file, DosCode* code) {
  z_stream stream{};
  bool deflated = member.method == kZipDeflated;
  if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK) return DataOutcome::kBadData;
  uint32_t packedLeft = member.packedSize, written = 0;
  uLong crc = crc32(0, nullptr, 0);
  DataOutcome outcome = DataOutcome::kWritten;
  for (bool ended = false; !ended && outcome == DataOutcome::kWritten;) {
    if (!FeedStream(archive, &packedLeft, &stream)) {
      outcome = DataOutcome::kCutShort;
      break;
    }
    const uint8_t* bytes = stream.next_in;
    uint32_t count = stream.avail_in;
    if (deflated) {
      stream.next_out = unpacked;
      stream.avail_out = kChunk;
      int result = inflate(&stream, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END) outcome = DataOutcome::kBadData;
      ended = result == Z_STREAM_END;
      bytes = unpacked;
      count = kChunk - stream.avail_out;
    } else {
      stream.avail_in = 0;
      ended = packedLeft == 0;
    }
    // More than the directory promised: a bomb in disguise, stopped before it lands.
    if (count > member.size - written) outcome = DataOutcome::kBadData;
    if (outcome == DataOutcome::kWritten && count > 0)
      outcome = WriteBytes(file, bytes, static_cast<uint16_t>(count), code);
    crc = crc32(crc, bytes, count);
    written += count;
  }
  if (deflated) inflateEnd(&stream);
  if (outcome == DataOutcome::kWritten && (written != member.size || crc != member.crc))
    outcome = written != member.size ? DataOutcome::kBadData : DataOutcome::kBadChecksum;
  return outcome;
}

// A member whose bytes are all written, its file not yet closed.
struct WrittenFile {
  FileHandle handle;
  std::string dosPath;
  std::string target;  // where it was written: dosPath, or the file beside it that replaces it
};

// Written files are closed a few at a time, their syncs side by side, so that they share the
// disk's waits: each is durable when its close returns. Fewer stay open than DOS's handles allow
// beside the archive's.
constexpr size_t kMostUnclosed = 12;

struct Unpacking {
  ZipArchive archive;
  bool replaceAll;
  bool diskFull;  // the unpacking stops
  std::vector<WrittenFile> unclosed;
};

// A disk call's failure for this member; a full disk stops the unpacking.
void ReportCode(Unpacking* unpacking, const std::string& dosPath, DosCode code) {
  Report(dosPath, ReasonOf(code));
  if (code == kDiskFull) unpacking->diskFull = true;
}

// The file written beside takes the place of the old one in one replacement: the old one stays
// until the new one is renamed over it.
DosCode PutInPlace(const std::string& temporary, const std::string& dosPath) {
  return RenameReplacing(TextOfString(temporary), TextOfString(dosPath));
}

// Closes every written file; one that fails is removed and reported.
void CloseWritten(Unpacking* unpacking) {
  FileHandle handles[kMostUnclosed] = {};
  DosCode codes[kMostUnclosed] = {};
  const uint16_t count = static_cast<uint16_t>(unpacking->unclosed.size());
  for (uint16_t i = 0; i < count; ++i) handles[i] = unpacking->unclosed[i].handle;
  CloseFiles(handles, count, codes);
  for (uint16_t i = 0; i < count; ++i) {
    const WrittenFile& file = unpacking->unclosed[i];
    DosCode code = codes[i];
    if (code == kSuccess && file.target != file.dosPath)
      code = PutInPlace(file.target, file.dosPath);
    if (code == kSuccess) continue;
    DeleteFile(TextOfString(file.target));
    ReportCode(unpacking, file.dosPath, code);
  }
  unpacking->unclosed.clear();
}

// The member's bytes into the new file `target`, with the member's time; a member that fails is
// removed again at once.
void WriteMember(Unpacking* unpacking, const ZipMember& member, DosDateTime stamp,
                 const std::string& dosPath, const std::string& target) {
  FileHandle file;
  DosCode code = CreateFile(TextOfString(target), &file);
  if (code != kSuccess) {
    ReportCode(unpacking, dosPath, code);
    return;
  }
  DataOutcome outcome = CopyData(unpacking->archive.handle, member, file, &code);
  if (outcome == DataOutcome::kWritten) {
    SetFileDateTime(file, stamp);
    unpacking->unclosed.push_back(WrittenFile{file, dosPath, target});
    return;
  }
  CloseFile(file);
  DeleteFile(TextOfString(target));
  Report(dosPath, ReasonOfOutcome(outcome, code));
  if (outcome == DataOutcome::kDiskFull) unpacking->diskFull = true;
}

// One plain file. A file that exists is replaced only as the operator says, through a file
// written beside it.
void UnpackFile(Unpacking* unpacking, const ZipMember& member, const std::string& dosPath) {
  DosCode code = MakeDirectories(dosPath, false);
  if (code != kSuccess) {
    ReportCode(unpacking, dosPath, code);
    return;
  }
  bool replacing = FileExists(dosPath);
  // What it replaces, when written by this archive, is closed first.
  if (replacing) CloseWritten(unpacking);
  if (replacing && !MayReplace(dosPath, &unpacking->replaceAll)) return;
  ReportLine(TextOf("  Unpacking "), dosPath, "");
  DosDateTime stamp;
  ArchiveFault fault = SeekMemberData(&unpacking->archive, member, &stamp);
  if (fault != ArchiveFault::kNone) {
    Report(dosPath, ReasonOfFault(fault));
    return;
  }
  WriteMember(unpacking, member, stamp, dosPath, replacing ? TemporaryBeside(dosPath) : dosPath);
  if (replacing || unpacking->unclosed.size() == kMostUnclosed) CloseWritten(unpacking);
}

// One member of any kind.
void UnpackMember(Unpacking* unpacking, const ZipMember& member) {
  MemberPath path;
  MemberRefusal refusal = JudgeMember(member, &path);
  if (refusal != MemberRefusal::kNone) {
    Report(ShownName(member), ReasonOfRefusal(refusal));
    return;
  }
  DosCode code = kSuccess;
  if (path.directory)
    code = MakeDirectories(path.dosPath, true);
  else if ((member.flags & kZipEncrypted) != 0)
    Report(path.dosPath, "Encrypted");
  else if (member.method != kZipStored && member.method != kZipDeflated)
    Report(path.dosPath, "Compression method " + std::to_string(member.method) + " not supported");
  else
    UnpackFile(unpacking, member, path.dosPath);
  if (code != kSuccess) ReportCode(unpacking, path.dosPath, code);
}

void Unpack(Text path, FileHandle program, uint64_t dataStart) {
  Unpacking unpacking{{}, false, false, {}};
  ArchiveFault fault = OpenZipArchive(program, dataStart, &unpacking.archive);
  if (fault == ArchiveFault::kNone) fault = CheckZipMembers(&unpacking.archive);
  StartUnpacking();
  while (fault == ArchiveFault::kNone && unpacking.archive.entriesLeft > 0 && !unpacking.diskFull) {
    ZipMember member;
    fault = NextZipMember(&unpacking.archive, &member);
    if (fault == ArchiveFault::kNone) UnpackMember(&unpacking, member);
  }
  CloseWritten(&unpacking);
  EndUnpacking();
  // A DOS program without an archive is one the host cannot start: nothing to say.
  if (fault != ArchiveFault::kNone && fault != ArchiveFault::kNoArchive)
    Report(std::string(path.bytes, path.length), ReasonOfFault(fault));
}

}  // namespace

void UnpackIfSelfUnpackingArchive(Text path, FileHandle program) {
  uint64_t dataStart = 0;
  if (SeekFile(program, 0) == kSuccess && IsDosProgram(path, program, &dataStart))
    Unpack(path, program, dataStart);
}
