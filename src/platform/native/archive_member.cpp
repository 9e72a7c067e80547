/*
 * Turns a ZIP member's name and attributes into a relative DOS path and a directory flag, or into
 * the reason it is refused. JudgeMember converts a UTF-8 name to code page 437, then checks the
 * name and last the file type, so a bad name is reported ahead of a bad kind. ShownName converts
 * the same way but falls back to the raw bytes, so even an unconvertible name can be shown.
 */
#include "platform/native/archive_member.h"

#include "platform/native/code_page_437.h"

namespace {

// The Unix file type an archiving Unix host keeps in the high half of the external attributes.
constexpr uint16_t kUnixHost = 3;
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixRegular = 0100000;
constexpr uint32_t kUnixDirectory = 0040000;
constexpr uint32_t kUnixLink = 0120000;
constexpr uint32_t kDosDirectoryAttribute = 0x10;

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

MemberRefusal RefusalOfKind(const ZipMember& member) {
  if (member.madeBy >> 8 != kUnixHost) return MemberRefusal::kNone;
  uint32_t type = (member.externalAttributes >> 16) & kUnixTypeMask;
  // Type 0 means that no file type was recorded, which is no ground for refusal.
  if (type == 0 || type == kUnixRegular || type == kUnixDirectory) return MemberRefusal::kNone;
  return type == kUnixLink ? MemberRefusal::kLink : MemberRefusal::kSpecialFile;
}

// The names between separators, joined by "\"; ".." may not lead above where the path starts.
MemberRefusal RelativeDosPath(const std::string& name, std::string* dosPath) {
  if (name.empty()) return MemberRefusal::kBadName;
  if (IsSeparator(name[0])) return MemberRefusal::kFromRoot;
  if (name.find(':') != std::string::npos) return MemberRefusal::kDrive;
  if (name.find('\0') != std::string::npos) return MemberRefusal::kBadName;
  dosPath->clear();
  int depth = 0;
  for (size_t start = 0; start <= name.size();) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // Only the depth is counted, ".." itself stays in the path: "a/../b" passes as "a\..\b", while
    // "a/../../b" counts 1, 0, -1 and is refused.
    depth += part == ".." ? -1 : 1;
    if (depth < 0) return MemberRefusal::kClimbsOut;
    if (!dosPath->empty()) dosPath->push_back('\\');
    *dosPath += part;
  }
  // A name such as "." or "./" leaves no part at all.
  return dosPath->empty() ? MemberRefusal::kBadName : MemberRefusal::kNone;
}

}  // namespace

MemberRefusal JudgeMember(const ZipMember& member, MemberPath* path) {
  std::string name = member.name;
  if ((member.flags & kZipUtf8Name) != 0 && !Utf8ToCodePage437(member.name, &name))
    return MemberRefusal::kBadName;
  MemberRefusal refusal = RelativeDosPath(name, &path->dosPath);
  if (refusal == MemberRefusal::kNone) refusal = RefusalOfKind(member);
  if (refusal != MemberRefusal::kNone) return refusal;
  // RelativeDosPath has refused an empty name, so back() is valid; dosPath no longer shows a
  // trailing separator.
  path->directory = IsSeparator(name.back()) ||
                    (member.externalAttributes & kDosDirectoryAttribute) != 0 ||
                    (member.madeBy >> 8 == kUnixHost &&
                     ((member.externalAttributes >> 16) & kUnixTypeMask) == kUnixDirectory);
  return MemberRefusal::kNone;
}

std::string ShownName(const ZipMember& member) {
  std::string name;
  if ((member.flags & kZipUtf8Name) != 0 && Utf8ToCodePage437(member.name, &name)) return name;
  return member.name;
}
