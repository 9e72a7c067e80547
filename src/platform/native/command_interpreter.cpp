// The layer's own small command interpreter. It knows one command, "/C MOVE source target", and
// reports each file on the console: where it went, or why it stayed.
#include "platform/native/command_interpreter.h"

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/native/command_line.h"
#include "platform/native/dos_reason.h"
#include "platform/native/native_host.h"

namespace {

// Equal when only the case of the letters a to z differs, as DOS compares names.
bool SameDosName(Text name, const char* upper) {
  uint16_t i = 0;
  for (; i < name.length && upper[i] != '\0'; ++i)
    if (UpperCase(name.bytes[i]) != upper[i]) return false;
  return i == name.length && upper[i] == '\0';
}

// Where the file goes: into `target` when that is a directory, else to the name `target`.
DosCode ResolveDestination(const std::string& sourceName, const std::string& target,
                           std::string* destination) {
  *destination = target;
  EntryKind kind;
  std::string spelt;
  DosCode code = LookUpEntry(TextOfString(target), &kind, &spelt);
  if (code == kSuccess && kind == EntryKind::kDirectory) *destination = target + "\\" + sourceName;
  return code;
}

DosCode MoveFile(const std::string& source, const std::string& target, std::string* shown) {
  *shown = target;
  EntryKind kind;
  std::string sourceName;
  DosCode code = LookUpEntry(TextOfString(source), &kind, &sourceName);
  if (code != kSuccess) return code;
  if (kind == EntryKind::kMissing) return kFileNotFound;
  if (kind == EntryKind::kDirectory) return kAccessDenied;
  code = ResolveDestination(sourceName, target, shown);
  // A file moved onto itself stays where it is.
  if (code != kSuccess || NameSameEntry(TextOfString(source), TextOfString(*shown))) return code;
  return RenameReplacing(TextOfString(source), TextOfString(*shown));
}

void Move(const std::vector<std::string>& words) {
  if (words.size() != 4) {
    WriteLine(TextOf("Invalid number of parameters"));
    return;
  }
  std::string shown;
  DosCode code = MoveFile(words[2], words[3], &shown);
  if (code == kSuccess)
    WriteLine(TextOfString(words[2] + " moved to " + shown));
  else
    WriteLine(TextOfString("Cannot move " + words[2] + " - " + ReasonOf(code)));
}

}  // namespace

bool NamesCommandInterpreter(Text path) {
  uint16_t start = path.length;
  while (start > 0 && path.bytes[start - 1] != '\\' && path.bytes[start - 1] != '/' &&
         path.bytes[start - 1] != ':')
    --start;
  return SameDosName(Text{path.bytes + start, static_cast<uint16_t>(path.length - start)},
                     "COMMAND.COM");
}

void RunCommandInterpreter(Text commandLine) {
  std::vector<std::string> words = WordsOf(commandLine);
  if (words.size() >= 2 && SameDosName(TextOfString(words[0]), "/C") &&
      SameDosName(TextOfString(words[1]), "MOVE"))
    Move(words);
  else
    WriteLine(TextOf("Bad command or file name"));
}
