// A DOS path turned into the host entry it names. Each name is taken exactly when the host has
// it so, else its first case-insensitive match in byte order, else it is new and upper-cased.
// The walk holds each directory by descriptor and steps into the next, each entry judged by the
// trust rule before it is entered. Names are code page 437 here and UTF-8 on the host.
#include "platform/posix/disk_names.h"

#include <vector>

#include "platform/native/code_page_437.h"
#include "platform/posix/disk_drives.h"
#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_paths.h"
#include "platform/posix/disk_trust.h"
#include "platform/posix/disk_unpacking_walks.h"

namespace {

// DOS names are code page 437 bytes, host names UTF-8: the one conversion between them, made at
// the boundary of the layer. Bytes below 80h are the same in both.
std::string HostSpellingOf(const std::string& dosName) {
  std::string hostName;
  for (char c : dosName) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      hostName.push_back(c);
      continue;
    }
    char utf8[kLongestGlyphUtf8];
    hostName.append(utf8, static_cast<size_t>(GlyphToUtf8(byte, utf8)));
  }
  return hostName;
}

// The first of `candidates` that `directory` holds, and what the look found of it.
bool FirstHeld(int directory, const std::vector<std::string>& candidates, std::string* found,
               struct stat* status) {
  for (const std::string& candidate : candidates) {
    if (HostStatAt(directory, candidate, status) != HostError::kNone) continue;
    *found = candidate;
    return true;
  }
  return false;
}

// The host name of `dosName` in `directory`, or false when none matches; `status` is what the
// look found. The exact spelling first, then the upper-cased one: no other spelling of the name
// comes before it in byte order, and it is the one the layer makes, so a name made here is found
// without a listing. A kept listing may name an entry that has gone since: each is looked at.
bool FindHostName(int directory, const std::string& dosName, std::string* found,
                  struct stat* status) {
  const std::string exact = HostSpellingOf(dosName);
  const std::string upper = HostSpellingOf(DosUpperCase(dosName));
  std::vector<std::string> spellings{exact};
  if (upper != exact) spellings.push_back(upper);
  std::vector<std::string> listed;
  return FirstHeld(directory, spellings, found, status) ||
         (MatchingHostNames(directory, dosName, &listed) &&
          FirstHeld(directory, listed, found, status));
}

// As many links as the kernel follows on one path.
constexpr int kMostLinks = 40;

HostError EnterCounting(int directory, const std::string& name, int* linksLeft, int* fd);

// The directory a link's target leads to, walked name by name from the host's root or from
// `directory`, the one holding the link, each name entered by the same rule.
HostError WalkLinkTarget(int directory, const std::string& target, int* linksLeft, int* fd) {
  int at = -1;
  HostError error =
      target[0] == '/' ? HostOpenDirectory("/", &at) : HostOpenDirectory(directory, ".", &at);
  for (size_t begin = 0; error == HostError::kNone && begin < target.size();) {
    size_t end = target.find('/', begin);
    if (end == std::string::npos) end = target.size();
    const std::string name = target.substr(begin, end - begin);
    begin = end + 1;
    if (name.empty() || name == ".") continue;
    int next = -1;
    error = name == ".." ? HostOpenDirectory(at, name, &next)
                         : EnterCounting(at, name, linksLeft, &next);
    HostClose(at);
    at = next;
  }
  if (error == HostError::kNone) *fd = at;
  return error;
}

HostError FollowLink(int directory, int link, int* linksLeft, int* fd) {
  if (--*linksLeft < 0) return HostError::kLinkLoop;
  std::string target;
  HostError error = HostReadLink(link, &target);
  return error != HostError::kNone ? error : WalkLinkTarget(directory, target, linksLeft, fd);
}

// The entry is judged as it is held, so what is entered is what was judged, whatever is
// swapped into its place meanwhile.
HostError EnterCounting(int directory, const std::string& name, int* linksLeft, int* fd) {
  int entry = -1;
  HostError error = HostHoldEntry(directory, name, &entry);
  if (error != HostError::kNone) return error;
  struct stat status;
  error = HostStat(entry, &status);
  if (error == HostError::kNone) error = TrustOf(directory, status);
  if (error == HostError::kNone && S_ISLNK(status.st_mode) && RefusesEveryLink())
    error = HostError::kLinkLoop;
  if (error == HostError::kNone)
    error = S_ISLNK(status.st_mode) ? FollowLink(directory, entry, linksLeft, fd)
                                    : HostOpenDirectory(entry, ".", fd);
  HostClose(entry);
  return error;
}

// The directory the walk has reached, held by it or by the drive's chain.
int Reached(const DosWalk& walk, const std::vector<int>& chain) {
  if (!walk.entered.empty()) return walk.entered.back();
  return walk.kept > 0 ? chain[walk.kept - 1] : -1;
}

// One ".." of a walk: back to the chain's previous member, else the host's parent of where it
// stands, the walk's only member from then on.
DosCode StepBack(char drive, DosWalk* walk) {
  const std::vector<int>& chain = DriveChain(drive);
  if (walk->entered.empty() && walk->kept > 1) {
    --walk->kept;
    return kSuccess;
  }
  const int at = Reached(*walk, chain);
  int parent = -1;
  if (IsDriveRoot(drive, at) || HostOpenDirectory(at, "..", &parent) != HostError::kNone)
    return kPathNotFound;
  for (int held : walk->entered) HostClose(held);
  walk->kept = 0;
  walk->entered.assign(1, parent);
  return kSuccess;
}

// A directory on the way that cannot be entered is a path not found, unless the host has run out
// of descriptors: that is DOS's too many open files.
DosCode WalkCodeOf(HostError error) {
  const DosCode code = DosCodeOf(error);
  return code == kTooManyOpenFiles ? code : kPathNotFound;
}

// The walk goes on in `next`; a walk that keeps no way holds that one alone.
void StepInto(int next, DosWalk* walk) {
  if (!walk->keepsWay) {
    for (int held : walk->entered) HostClose(held);
    walk->entered.clear();
  }
  walk->entered.push_back(next);
}

// Enters the directory `dosName` of `directory`: its exact spelling at once, and only when no
// entry has that name, the first one matching it without regard to case.
DosCode EnterName(int directory, const std::string& dosName, DosWalk* walk) {
  int next = -1;
  HostError error = EnterEntry(directory, HostSpellingOf(dosName), &next);
  if (error == HostError::kNoEntry) {
    std::string found;
    struct stat status;
    if (!FindHostName(directory, dosName, &found, &status)) return kPathNotFound;
    error = EnterEntry(directory, found, &next);
  }
  if (error != HostError::kNone) return WalkCodeOf(error);
  StepInto(next, walk);
  return kSuccess;
}

// Enters the directory `dosName` of `directory`, made first when no entry has that name.
DosCode EnterOrMake(int directory, const std::string& dosName, DosWalk* walk) {
  std::string found;
  struct stat status;
  if (!FindHostName(directory, dosName, &found, &status)) {
    found = HostSpellingOf(DosUpperCase(dosName));
    const DosCode code = DosCodeOf(HostMakeDirectory(directory, found));
    if (code != kSuccess) return code;
  }
  int next = -1;
  const HostError error = EnterEntry(directory, found, &next);
  if (error != HostError::kNone) return WalkCodeOf(error);
  StepInto(next, walk);
  return kSuccess;
}

// A path walked up to its last name, which `last` receives ("" when it names no entry of a
// directory: a root, ".." or nothing). Each directory on the way is entered once; one that is
// missing is made when the walk `makes` them.
DosCode WalkToLast(Text path, char* drive, DosWalk* walk, std::string* last, bool makes = false) {
  DosPathParts parts;
  DosCode code = SplitDosPath(path, &parts);
  if (code != kSuccess) return code;
  *drive = parts.drive != 0 ? parts.drive : CurrentDrive();
  if (!DriveExists(*drive)) return kInvalidDrive;
  size_t ups = 0;
  std::vector<std::string> down;
  ReduceDosNames(parts.names, &ups, &down);
  const std::vector<int>& chain = DriveChain(*drive);
  walk->kept = chain.size();
  if (parts.fromRoot) {
    int root = -1;
    const HostError error = HostOpenDirectory(DriveRoot(*drive), ".", &root);
    if (error != HostError::kNone) return WalkCodeOf(error);
    walk->kept = 0;
    walk->entered.push_back(root);
  }
  if (Reached(*walk, chain) < 0) return kPathNotFound;
  for (size_t up = 0; up < ups; ++up)
    if (StepBack(*drive, walk) != kSuccess) return kPathNotFound;
  last->clear();
  for (size_t i = 0; i < down.size(); ++i) {
    if (i + 1 == down.size()) {
      *last = down[i];
      break;
    }
    const int at = Reached(*walk, chain);
    code = makes ? EnterOrMake(at, down[i], walk) : EnterName(at, down[i], walk);
    if (code != kSuccess) return code;
  }
  return kSuccess;
}

// The resolution up to the directory that holds the entry, which the walk or the chain holds,
// and the entry's host name there.
DosCode WalkDosPath(Text path, HostName* name, DosWalk* walk) {
  if (name->directory >= 0 && name->ownsDirectory) HostClose(name->directory);
  name->directory = -1;
  std::string last;
  DosCode code = WalkToLast(path, &name->drive, walk, &last);
  if (code != kSuccess) return code;
  name->exists = true;
  name->lookedUp = false;
  if (last.empty()) {
    name->name.assign(1, '.');  // GCC 12 warns falsely (-Wrestrict) on = "."
    return kSuccess;
  }
  const int at = Reached(*walk, DriveChain(name->drive));
  name->lookedUp = FindHostName(at, last, &name->name, &name->status);
  if (!name->lookedUp) {
    name->name = HostSpellingOf(DosUpperCase(last));
    name->exists = false;
  }
  return kSuccess;
}

// The name borrows the directory the walk reached, which the walk or the drive's chain holds.
void BorrowReached(const DosWalk& walk, HostName* name) {
  name->directory = Reached(walk, DriveChain(name->drive));
  name->ownsDirectory = false;
}

}  // namespace

HostError EnterEntry(int directory, const std::string& name, int* fd) {
  int linksLeft = kMostLinks;
  return EnterCounting(directory, name, &linksLeft, fd);
}

HostName::~HostName() {
  if (directory >= 0 && ownsDirectory) HostClose(directory);
}

DosWalk::~DosWalk() {
  for (int held : entered) HostClose(held);
}

DosCode WalkIntoDosPath(Text path, char* drive, DosWalk* walk) {
  std::string last;
  DosCode code = WalkToLast(path, drive, walk, &last);
  if (code != kSuccess || last.empty()) return code;
  return EnterName(Reached(*walk, DriveChain(*drive)), last, walk);
}

DosCode ResolveDosPath(Text path, HostName* name) {
  DosWalk walk;
  walk.keepsWay = false;
  DosCode code = WalkDosPath(path, name, &walk);
  if (code != kSuccess) return code;
  if (walk.entered.empty()) {
    BorrowReached(walk, name);
    return kSuccess;
  }
  // The walk's last directory passes to the name rather than being held twice.
  name->directory = walk.entered.back();
  name->ownsDirectory = true;
  walk.entered.pop_back();
  return kSuccess;
}

DosCode MakeDosDirectories(Text path) {
  DosWalk walk;
  walk.keepsWay = false;
  char drive = 0;
  std::string last;
  const DosCode code = WalkToLast(path, &drive, &walk, &last, true);
  if (code != kSuccess || last.empty()) return code;
  return EnterOrMake(Reached(walk, DriveChain(drive)), last, &walk);
}

HostError StatusOf(const HostName& name, struct stat* status) {
  return HostStatAt(name.directory, name.name, status);
}

HostError LookedUpStatusOf(const HostName& name, struct stat* status) {
  if (!name.lookedUp) return StatusOf(name, status);
  *status = name.status;
  return HostError::kNone;
}

HostError TrustedStatusOf(const HostName& name, struct stat* status) {
  const HostError error = LookedUpStatusOf(name, status);
  return error != HostError::kNone ? error : TrustOf(name.directory, *status);
}

HostError TakeDirectoryOf(HostName* name, int* fd) {
  if (!name->ownsDirectory) return HostOpenDirectory(name->directory, ".", fd);
  *fd = name->directory;
  name->directory = -1;
  return HostError::kNone;
}

bool RefusesChange(const struct stat& status) {
  return S_ISDIR(status.st_mode) || (status.st_mode & S_IWUSR) == 0;
}

DosCode ReplaceableStatusOf(const HostName& name, struct stat* status) {
  const DosCode code = DosCodeOf(TrustedStatusOf(name, status));
  if (code != kSuccess) return code;
  return !S_ISREG(status->st_mode) || RefusesChange(*status) ? kAccessDenied : kSuccess;
}

std::string DosNameOf(const HostName& name) {
  // Every name a resolution gives has its code page form: it was matched or made from one.
  std::string dosName;
  Utf8ToCodePage437(name.name, &dosName);
  return dosName;
}

DosCode SyncDirectoriesOf(const HostName& first, const HostName& second) {
  DosCode code = DosCodeOf(HostSync(first.directory));
  if (code == kSuccess && !HostSameFile(first.directory, second.directory))
    code = DosCodeOf(HostSync(second.directory));
  return code;
}
