// The layer's own small command interpreter. It knows one command, "/C MOVE source target", and
// reports each file on the console: where it went, or why it stayed.
#include "platform/posix/program_command_interpreter.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_names.h"
#include "platform/posix/disk_paths.h"
#include "platform/posix/program_command_line.h"

namespace {

Text TextOfString(const std::string& text) {
  return Text{text.data(), static_cast<uint16_t>(text.size())};
}

std::string ReasonOf(DosCode code) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kPathNotFound:
      return "Path not found";
    case kAccessDenied:
      return "Access denied";
    case kInvalidDrive:
      return "Invalid drive";
    case kNotSameDevice:
      return "Not same device";
    default:
      return "Error " + std::to_string(code);
  }
}

bool IsDirectory(const HostName& name) {
  struct stat status;
  return name.exists && StatusOf(name, &status) == 0 && S_ISDIR(status.st_mode);
}

// A directory to move into: one, or a link to one that the walk follows (root's or the user's).
bool EntersAsDirectory(const HostName& name) {
  int directory = -1;
  if (!name.exists || EnterEntry(name.directory, name.name, &directory) != 0) return false;
  HostClose(directory);
  return true;
}

bool SameEntry(const HostName& a, const HostName& b) {
  return a.name == b.name && HostSameFile(a.directory, b.directory);
}

// Where the file goes: into `target` when that is a directory, else to the name `target`.
DosCode ResolveDestination(const HostName& source, const std::string& target, std::string* shown,
                           HostName* destination) {
  *shown = target;
  DosCode code = ResolveDosPath(TextOfString(target), destination);
  if (code != 0 || !EntersAsDirectory(*destination)) return code;
  *shown = target + "\\" + DosNameOf(source);
  return ResolveDosPath(TextOfString(*shown), destination);
}

// An older file of the destination's name is replaced, unless it is no regular file or read-only.
DosCode CheckReplaceable(const HostName& destination) {
  if (!destination.exists) return 0;
  struct stat status;
  DosCode code = DosCodeOfErrno(StatusOf(destination, &status));
  if (code != 0) return code;
  // A link, FIFO or device in the way is no older file: replacing it would move through it.
  return !S_ISREG(status.st_mode) || RefusesChange(status) ? kAccessDenied : 0;
}

DosCode MoveFile(const std::string& source, const std::string& target, std::string* shown) {
  *shown = target;
  HostName from;
  DosCode code = ResolveDosPath(TextOfString(source), &from);
  if (code != 0) return code;
  if (!from.exists) return kFileNotFound;
  if (IsDirectory(from)) return kAccessDenied;
  HostName to;
  code = ResolveDestination(from, target, shown, &to);
  if (code == 0 && to.drive != from.drive) code = kNotSameDevice;
  // A file moved onto itself stays where it is.
  if (code != 0 || SameEntry(from, to)) return code;
  code = CheckReplaceable(to);
  if (code == 0)
    code = DosCodeOfErrno(HostRenameReplacing(from.directory, from.name, to.directory, to.name));
  if (code == 0) code = SyncDirectoriesOf(to, from);
  return code;
}

void Move(const std::vector<std::string>& words) {
  if (words.size() != 4) {
    WriteLine(TextOf("Invalid number of parameters"));
    return;
  }
  std::string shown;
  DosCode code = MoveFile(words[2], words[3], &shown);
  if (code == 0)
    WriteLine(TextOfString(words[2] + " moved to " + shown));
  else
    WriteLine(TextOfString("Cannot move " + words[2] + " - " + ReasonOf(code)));
}

}  // namespace

bool NamesCommandInterpreter(Text path) {
  DosPathParts parts;
  if (SplitDosPath(path, &parts) != 0 || parts.names.empty()) return false;
  return DosNamesEqual(parts.names.back(), "COMMAND.COM");
}

void RunCommandInterpreter(Text commandLine) {
  std::vector<std::string> words = WordsOf(commandLine);
  if (words.size() >= 2 && DosNamesEqual(words[0], "/C") && DosNamesEqual(words[1], "MOVE"))
    Move(words);
  else
    WriteLine(TextOf("Bad command or file name"));
}
