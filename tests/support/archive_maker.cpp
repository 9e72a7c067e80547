#include "support/archive_maker.h"

#include <cstdlib>
#include <stdexcept>

#include "support/temp_tree.h"

namespace {

void Put16(std::string* bytes, size_t at, unsigned value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>(value >> 8);
}

unsigned Get16(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// Where each record of `name` starts: a local header ("PK\3\4", name at 30) or a directory entry
// ("PK\1\2", name at 46), found by its signature and name.
template <typename Visit>
void ForEachRecordOf(std::string* bytes, const std::string& name, Visit visit) {
  for (size_t at = 0; (at = bytes->find("PK", at)) != std::string::npos; ++at) {
    bool local = bytes->compare(at, 4, "PK\3\4") == 0;
    bool central = bytes->compare(at, 4, std::string("PK\1\2", 4)) == 0;
    size_t nameAt = at + (local ? 30 : 46);
    if (!(local || central) || nameAt > bytes->size()) continue;
    if (Get16(*bytes, at + (local ? 26 : 28)) == name.size() &&
        bytes->compare(nameAt, name.size(), name) == 0)
      visit(at, nameAt, local);
  }
}

}  // namespace

std::string DosProgramBytes() {
  // push cs; pop ds; mov dx, message; mov ah, 9; int 21h; mov ax, 4C01h; int 21h
  std::string code = "\x0E\x1F\xBA\x0E\x00\xB4\x09\xCD\x21\xB8\x01\x4C\xCD\x21";
  code += "This archive unpacks under DOS.\r\n$";
  code.resize((code.size() + 15) / 16 * 16, '\0');
  std::string header(32, '\0');
  const size_t size = header.size() + code.size();
  header[0] = 'M';
  header[1] = 'Z';
  Put16(&header, 2, size % 512);          // bytes in the last page
  Put16(&header, 4, (size + 511) / 512);  // pages
  Put16(&header, 8, 2);                   // header paragraphs
  Put16(&header, 10, 0x10);               // least memory beyond the image: the stack
  Put16(&header, 12, 0xFFFF);             // most memory
  Put16(&header, 14, code.size() / 16);   // stack segment, behind the image
  Put16(&header, 16, 0x100);              // stack pointer
  Put16(&header, 24, 0x1C);               // relocation table, empty
  return header + code;
}

void MakeSelfUnpackingArchive(const std::string& directory, const std::string& archive, bool adjust,
                              const std::string& options, const std::string& members) {
  TempTree work;
  const std::string zipped = work.Path("DATA.ZIP");
  // One time for every member, so that the same files always make the same bytes: zip stores
  // times in two-second steps, and two runs compared byte for byte may fall either side of one.
  const std::string command = "cd '" + directory +
                              "' && find . -exec touch -h -d @1000000000 {} + && zip -q -r -y -X " +
                              options + " '" + zipped + "' " + members + " >/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("zip failed: " + command);
  WriteFileBytes(archive, DosProgramBytes() + FileBytes(zipped));
  if (adjust && std::system(("zip -q -A '" + archive + "'").c_str()) != 0)
    throw std::runtime_error("zip -A failed on " + archive);
}

void RenameMembers(const std::string& archive, const std::string& from, const std::string& to) {
  if (from.size() != to.size()) throw std::runtime_error("names of different lengths");
  std::string bytes = FileBytes(archive);
  int found = 0;
  ForEachRecordOf(&bytes, from, [&](size_t, size_t nameAt, bool) {
    bytes.replace(nameAt, to.size(), to);
    ++found;
  });
  if (found != 2) throw std::runtime_error("no member " + from + " in " + archive);
  WriteFileBytes(archive, bytes);
}

namespace {

// Each record of member `name` with the 16-bit field at `local` or `central` (its offset in the
// local header or the directory entry) set to what `change` makes of it.
template <typename Change>
void ChangeMemberField(const std::string& archive, const std::string& name, size_t local,
                       size_t central, Change change) {
  std::string bytes = FileBytes(archive);
  int found = 0;
  ForEachRecordOf(&bytes, name, [&](size_t at, size_t, bool isLocal) {
    const size_t field = at + (isLocal ? local : central);
    Put16(&bytes, field, change(Get16(bytes, field)));
    ++found;
  });
  if (found != 2) throw std::runtime_error("no member " + name + " in " + archive);
  WriteFileBytes(archive, bytes);
}

}  // namespace

void SetMemberMethod(const std::string& archive, const std::string& name, int method) {
  ChangeMemberField(archive, name, 8, 10, [=](unsigned) { return unsigned(method); });
}

void MarkNameUtf8(const std::string& archive, const std::string& name) {
  ChangeMemberField(archive, name, 6, 8, [](unsigned flags) { return flags | 0x0800; });
}

void SetMemberSize(const std::string& archive, const std::string& name, uint32_t size) {
  ChangeMemberField(archive, name, 22, 24, [=](unsigned) { return size & 0xFFFF; });
  ChangeMemberField(archive, name, 24, 26, [=](unsigned) { return size >> 16; });
}

void ShareMemberData(const std::string& archive, const std::string& from, const std::string& to) {
  std::string bytes = FileBytes(archive);
  size_t fromEntry = std::string::npos, toEntry = std::string::npos;
  ForEachRecordOf(&bytes, from, [&](size_t at, size_t, bool local) {
    if (!local) fromEntry = at;
  });
  ForEachRecordOf(&bytes, to, [&](size_t at, size_t, bool local) {
    if (!local) toEntry = at;
  });
  if (fromEntry == std::string::npos || toEntry == std::string::npos)
    throw std::runtime_error("no members " + from + " and " + to + " in " + archive);
  // Method, time, checksum and both sizes (10 to 28), and the local header's offset (42 to 46).
  bytes.replace(toEntry + 10, 18, bytes, fromEntry + 10, 18);
  bytes.replace(toEntry + 42, 4, bytes, fromEntry + 42, 4);
  WriteFileBytes(archive, bytes);
}

void SetMemberTime(const std::string& archive, const std::string& name, unsigned date,
                   unsigned time) {
  ChangeMemberField(archive, name, 10, 12, [=](unsigned) { return time; });
  ChangeMemberField(archive, name, 12, 14, [=](unsigned) { return date; });
}

void SetMemberAttributes(const std::string& archive, const std::string& name, unsigned madeBy,
                         unsigned long attributes) {
  std::string bytes = FileBytes(archive);
  int found = 0;
  ForEachRecordOf(&bytes, name, [&](size_t at, size_t, bool local) {
    if (local) return;
    Put16(&bytes, at + 4, madeBy);
    Put16(&bytes, at + 38, attributes & 0xFFFF);
    Put16(&bytes, at + 40, attributes >> 16);
    ++found;
  });
  if (found != 1) throw std::runtime_error("no member " + name + " in " + archive);
  WriteFileBytes(archive, bytes);
}

void CommentEveryMember(const std::string& archive, const std::string& comment) {
  // zipnote lists a line "@ (comment above this line)" behind each member's name.
  const std::string command = "zipnote '" + archive + "' | sed '/^@ (comment above this line)$/i " +
                              comment + "' | zipnote -w '" + archive + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("zipnote failed: " + command);
}
