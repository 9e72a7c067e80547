/*
 * Turns strace's log of a run into the list of disk calls that the crash checker replays, and
 * builds the strace command that writes such a log. Each line is first completed, since a call may
 * be split over two, then matched as a whole, its arguments split and parsed, and its name mapped
 * to a kind. Failed calls and names outside the root are dropped on the way. The list follows the
 * order in which calls returned, and indices into it serve as the checker's time. The small
 * predicates at the end are shared with the checker.
 */
#include "powercut/disk_trace.h"

#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>

namespace {

// One argument: a descriptor with its path ("3</tmp/x>", "AT_FDCWD</tmp>"), a string or flags.
struct Argument {
  std::string text;
  // Stays -1 when the argument is no descriptor.
  int fd = -1;
  std::string path;
};

// Splits strace's argument list at the commas outside strings and descriptor paths.
std::vector<std::string> SplitArguments(const std::string& list) {
  // Begins with one empty part so that back() is valid; an empty list therefore yields one empty
  // argument.
  std::vector<std::string> parts(1);
  bool quoted = false;
  int angle = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (quoted && c == '\\' && i + 1 < list.size()) {
      // Copies the backslash and the character after it together, so an escaped quote does not end
      // the string.
      parts.back() += list.substr(i++, 2);
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '<') ++angle;
    if (!quoted && c == '>' && angle > 0) --angle;
    // In `5</tmp/a,b>, 10` the first comma lies inside the angle brackets and stays in the path;
    // the second one splits.
    if (!quoted && angle == 0 && c == ',') {
      parts.emplace_back();
      if (i + 1 < list.size() && list[i + 1] == ' ') ++i;
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

// Flags, modes and sizes match neither pattern and keep only their text. A string cut short by
// strace ends in dots after its quote, so it gives no path either.
Argument ArgumentOf(const std::string& text) {
  Argument argument;
  argument.text = text;
  static const std::regex descriptor(R"(^(-?\d+|AT_FDCWD)<(.*)>$)");
  static const std::regex string(R"re(^"(.*)"$)re");
  std::smatch match;
  if (std::regex_match(text, match, descriptor)) {
    // -100 is the value of AT_FDCWD on Linux, which no open descriptor can have.
    argument.fd = match[1] == "AT_FDCWD" ? -100 : std::stoi(match[1]);
    argument.path = match[2];
  } else if (std::regex_match(text, match, string)) {
    argument.path = match[1];
  }
  return argument;
}

// Follows the rule of the *at calls: AT_FDCWD</tmp/x> with "T" gives "/tmp/x/T", while an absolute
// name ignores the directory.
std::string Joined(const Argument& directory, const Argument& name) {
  if (!name.path.empty() && name.path[0] == '/') return name.path;
  return directory.path + "/" + name.path;
}

bool Has(const std::string& text, const char* flag) {
  return text.find(flag) != std::string::npos;
}

DiskCall KindOf(DiskCallKind kind) {
  DiskCall call;
  call.kind = kind;
  return call;
}

// A call on a descriptor alone: its kind, false for none of them.
bool DescriptorKindOf(const std::string& name, DiskCallKind* kind) {
  const struct {
    const char* name;
    DiskCallKind kind;
  } kinds[] = {{"write", DiskCallKind::kWrite},        {"pwrite64", DiskCallKind::kWrite},
               {"ftruncate", DiskCallKind::kTruncate}, {"fsync", DiskCallKind::kSync},
               {"fdatasync", DiskCallKind::kSync},     {"close", DiskCallKind::kClose},
               {"fchmod", DiskCallKind::kOwnership},   {"fchown", DiskCallKind::kOwnership}};
  for (const auto& known : kinds)
    if (name == known.name) {
      *kind = known.kind;
      return true;
    }
  return false;
}

// The call named `name` with these arguments and its result's descriptor path; false for calls
// that are not disk calls.
bool CallOf(const std::string& name, const std::vector<Argument>& a, const Argument& result,
            DiskCall* call) {
  DiskCallKind kind = DiskCallKind::kClose;
  if (name == "openat" && a.size() >= 3) {
    *call = KindOf(DiskCallKind::kOpen);
    // The new descriptor appears only in the result; the arguments hold just the directory's.
    call->fd = result.fd;
    // The path strace prints beside the returned descriptor is the one the kernel holds for the
    // open file, so it goes before the joined arguments.
    call->path = result.path.empty() ? Joined(a[0], a[1]) : result.path;
    call->creates = Has(a[2].text, "O_CREAT");
    call->exclusive = Has(a[2].text, "O_EXCL");
    call->truncates = Has(a[2].text, "O_TRUNC");
  } else if ((name == "mkdirat" || name == "unlinkat") && a.size() >= 2) {
    *call = KindOf(name == "mkdirat" ? DiskCallKind::kMakeDirectory : DiskCallKind::kUnlink);
    call->path = Joined(a[0], a[1]);
  } else if ((name == "renameat" || name == "renameat2" || name == "linkat") && a.size() >= 4) {
    *call = KindOf(name == "linkat" ? DiskCallKind::kLink : DiskCallKind::kRename);
    call->path = Joined(a[0], a[1]);
    call->target = Joined(a[2], a[3]);
    call->replaces = !(a.size() > 4 && Has(a[4].text, "RENAME_NOREPLACE"));
    // renameat has four arguments and no flags; only a fifth one can ask for an exchange.
    call->exchanges = a.size() > 4 && Has(a[4].text, "RENAME_EXCHANGE");
  } else if (DescriptorKindOf(name, &kind) && !a.empty()) {
    *call = KindOf(kind);
    call->fd = a[0].fd;
    call->path = a[0].path;
  } else {
    return false;
  }
  return true;
}

// A finished line: "PID name(arguments) = result". An unfinished call is kept by its process
// until its "<... name resumed>" line, where it returned.
struct LineReader {
  // One start for each process is enough, as a thread waits in one system call at a time.
  std::map<int, std::string> unfinished;  // pid: the line's start up to "<unfinished ...>"

  // True only when `*whole` holds a finished call without its process number; false means the line
  // is to be passed over.
  bool Complete(const std::string& line, int* pid, std::string* whole) {
    static const std::regex start(R"(^(\d+)\s+(.*)$)");
    std::smatch match;
    if (!std::regex_match(line, match, start)) return false;
    *pid = std::stoi(match[1]);
    std::string rest = match[2];
    static const std::regex resumed(R"(^<\.\.\. \w+ resumed>(.*)$)");
    const size_t cut = rest.find(" <unfinished ...>");
    if (cut != std::string::npos) {
      unfinished[*pid] = rest.substr(0, cut);
      return false;
    }
    if (std::regex_match(rest, match, resumed)) {
      // `write(5</x>, ""..., 10` and the rest `) = 10` join into an ordinary line. The call takes
      // the place of its resumed line, where its effect is complete.
      rest = unfinished[*pid] + std::string(match[1]);
      unfinished.erase(*pid);
    }
    *whole = rest;
    return true;
  }
};

}  // namespace

std::vector<DiskCall> ReadDiskTrace(const std::string& traceFile, const std::string& root) {
  std::ifstream in(traceFile);
  if (!in) throw std::runtime_error("no trace " + traceFile);
  // Lines of another form, such as a process's exit or a result of "?", do not match and are
  // skipped.
  static const std::regex shape(R"(^(\w+)\((.*)\)\s+= (-?\d+)(<(.*)>)?.*$)");
  std::vector<DiskCall> calls;
  LineReader reader;
  std::string line;
  while (std::getline(in, line)) {
    int pid = 0;
    std::string whole;
    std::smatch match;
    if (!reader.Complete(line, &pid, &whole) || !std::regex_match(whole, match, shape)) continue;
    // A failed call, such as one returning -1 ENOENT, made no change to replay.
    if (std::stol(match[3]) < 0) continue;
    std::vector<Argument> arguments;
    for (const std::string& part : SplitArguments(match[2])) arguments.push_back(ArgumentOf(part));
    Argument result;
    // Puts number and path together again as `5</tmp/x/T>`, to be read like an argument; a bare
    // result such as 0 leaves the descriptor at -1.
    if (match[4].matched) result = ArgumentOf(std::string(match[3]) + std::string(match[4]));
    DiskCall call;
    if (!CallOf(match[1], arguments, result, &call)) continue;
    // A rename or link stays if either end is under the root. Calls on descriptors are all kept
    // here, and the replay sorts out those that belong to the tree.
    if (NamesByPath(call) && !Within(call.path, root) && !Within(call.target, root)) continue;
    call.pid = pid;
    call.line = whole;
    calls.push_back(call);
  }
  return calls;
}

// -f follows child processes, -y prints the path beside each descriptor, which the parser depends
// on, and -s 0 keeps written data out of the log while file names stay complete. The traced names
// must agree with those CallOf knows: one absent here never reaches the log.
std::vector<std::string> DiskTraceCommand(const std::string& traceFile) {
  return {"strace",
          "-f",
          "-y",
          "-s",
          "0",
          "-o",
          traceFile,
          "-e",
          "trace=openat,mkdirat,unlinkat,renameat,renameat2,linkat,write,pwrite64,"
          "ftruncate,fsync,fdatasync,close,fchmod,fchown"};
}

// Syncs count too: the cut just before one is where the changes it would secure are still open.
bool ChangesDisk(const DiskCall& call) {
  switch (call.kind) {
    case DiskCallKind::kOpen:
      return call.creates || call.truncates;
    case DiskCallKind::kClose:
      return false;
    default:
      return true;
  }
}

bool Within(const std::string& path, const std::string& root) {
  // The slash is part of the comparison, so "/tmp/x2" is not within "/tmp/x"; `root` must come
  // without a trailing slash.
  return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

// True for the kinds that act on a name in a directory; the others are traced back to a file
// through their descriptor.
bool NamesByPath(const DiskCall& call) {
  switch (call.kind) {
    case DiskCallKind::kOpen:
    case DiskCallKind::kMakeDirectory:
    case DiskCallKind::kUnlink:
    case DiskCallKind::kRename:
    case DiskCallKind::kLink:
      return true;
    default:
      return false;
  }
}
