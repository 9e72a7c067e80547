// Separators, drive letters, "." and ".." and case, on the path text alone.
#include "platform/posix/disk_paths.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

DosCode SplitDosPath(Text path, DosPathParts* parts) {
  parts->drive = 0;
  parts->names.clear();
  uint16_t at = 0;
  if (path.length >= 2 && path.bytes[1] == ':') {
    parts->drive = UpperCase(path.bytes[0]);
    at = 2;
  }
  parts->fromRoot = at < path.length && IsSeparator(path.bytes[at]);
  std::string name;
  // The pass at path.length reads no byte; it closes the last name as a separator would, so
  // "C:\A\\B" gives drive C, fromRoot and the names A and B.
  for (; at <= path.length; ++at) {
    if (at == path.length || IsSeparator(path.bytes[at])) {
      if (!name.empty()) parts->names.push_back(name);
      name.clear();
    } else if (path.bytes[at] == '\0') {
      // `parts` is left partly filled here, so its names count only after a return of 0.
      return kPathNotFound;
    } else {
      name.push_back(path.bytes[at]);
    }
  }
  return 0;
}

// `down` works as a stack: A, .., .., B pops A, counts one up and leaves B. It must not be the
// same vector as `names`, which clearing it would empty.
void ReduceDosNames(const std::vector<std::string>& names, size_t* ups,
                    std::vector<std::string>* down) {
  *ups = 0;
  down->clear();
  for (const std::string& name : names) {
    if (name == ".") continue;
    if (name != "..")
      down->push_back(name);
    else if (!down->empty())
      down->pop_back();
    else
      ++*ups;
  }
}

bool DosNamesEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperCase(a[i]) != UpperCase(b[i])) return false;
  return true;
}

std::string DosUpperCase(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = UpperCase(c);
  return upper;
}
