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
  for (; at <= path.length; ++at) {
    if (at == path.length || IsSeparator(path.bytes[at])) {
      if (!name.empty()) parts->names.push_back(name);
      name.clear();
    } else if (path.bytes[at] == '\0') {
      return kPathNotFound;
    } else {
      name.push_back(path.bytes[at]);
    }
  }
  return kSuccess;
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

// A name's character upper-cased as DOS does it in names: a to z, and the code page 437 letters
// whose capital the code page holds (ü é ä å ç æ ö ñ).
char NameUpperCase(char c) {
  switch (static_cast<uint8_t>(c)) {
    case 0x81:
      return '\x9a';
    case 0x82:
      return '\x90';
    case 0x84:
      return '\x8e';
    case 0x86:
      return '\x8f';
    case 0x87:
      return '\x80';
    case 0x91:
      return '\x92';
    case 0x94:
      return '\x99';
    case 0xa4:
      return '\xa5';
  }
  return UpperCase(c);
}

bool DosNamesEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (NameUpperCase(a[i]) != NameUpperCase(b[i])) return false;
  return true;
}

std::string DosUpperCase(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = UpperCase(c);
  return upper;
}

std::string DosMatchingKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = NameUpperCase(c);
  return key;
}
