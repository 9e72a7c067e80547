#include "platform/native/archive_member.h"

#include "platform/bounded_text.h"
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

// The names DOS gives its devices: with any extension, in any case, they name the device.
constexpr const char* kDeviceNames[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1",   "COM2",   "COM3",   "COM4", "COM5",
    "COM6", "COM7", "COM8", "COM9", "LPT1",   "LPT2",   "LPT3",   "LPT4", "LPT5",
    "LPT6", "LPT7", "LPT8", "LPT9", "CLOCK$", "CONIN$", "CONOUT$"};

// The part before its first dot, blanks before that dot dropped as Windows drops them, is a
// device's name.
bool NamesDevice(const std::string& part) {
  size_t end = part.find('.');
  if (end == std::string::npos) end = part.size();
  while (end > 0 && part[end - 1] == ' ') --end;
  for (const char* device : kDeviceNames) {
    size_t i = 0;
    while (i < end && device[i] != '\0' && UpperCase(part[i]) == device[i]) ++i;
    if (i == end && device[i] == '\0') return true;
  }
  return false;
}

// What keeps one name between separators from being a file's name on every host.
MemberRefusal RefusalOfPart(const std::string& part) {
  if (part == "." || part == "..") return MemberRefusal::kNone;
  if (NamesDevice(part)) return MemberRefusal::kDevice;
  // Windows would drop the dot or the blank and write another name than the one shown.
  if (part.back() == '.' || part.back() == ' ') return MemberRefusal::kAltered;
  return MemberRefusal::kNone;
}

bool HoldsControlByte(const std::string& name) {
  for (char c : name)
    if (static_cast<uint8_t>(c) < 0x20) return true;
  return false;
}

// The names between separators, joined by "\"; ".." may not lead above where the path starts.
MemberRefusal RelativeDosPath(const std::string& name, std::string* dosPath) {
  if (name.empty() || HoldsControlByte(name)) return MemberRefusal::kBadName;
  if (IsSeparator(name[0])) return MemberRefusal::kFromRoot;
  if (name.find(':') != std::string::npos) return MemberRefusal::kDrive;
  dosPath->clear();
  int depth = 0;
  for (size_t start = 0; start <= name.size();) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    MemberRefusal refusal = RefusalOfPart(part);
    if (refusal != MemberRefusal::kNone) return refusal;
    depth += part == ".." ? -1 : 1;
    if (depth < 0) return MemberRefusal::kClimbsOut;
    if (!dosPath->empty()) dosPath->push_back('\\');
    *dosPath += part;
  }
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
