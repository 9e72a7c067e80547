// DOS path splitting and the walk of "." and ".." on arbitrary names, against a plain model:
// no crash, the same names, and never a step above the drive's root.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/disk_paths.h"

namespace {

void Require(bool holds) {
  if (!holds) abort();
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The names between separators, empty ones passed over; false for a NUL anywhere.
bool ModelSplit(const std::string& path, size_t from, std::vector<std::string>* names) {
  std::string name;
  for (size_t i = from; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (!name.empty()) names->push_back(name);
      name.clear();
    } else if (path[i] == '\0') {
      return false;
    } else {
      name.push_back(path[i]);
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFF) return 0;
  // The first byte: how deep below the root the walk starts.
  const std::vector<std::string> start(data[0] % 4, "SUB");
  const std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
  const Text text{path.data(), static_cast<uint16_t>(path.size())};

  DosPathParts parts;
  const DosCode split = SplitDosPath(text, &parts);
  const bool hasDrive = path.size() >= 2 && path[1] == ':';
  std::vector<std::string> modelNames;
  const bool modelSplits = ModelSplit(path, hasDrive ? 2 : 0, &modelNames);
  Require((split == kSuccess) == modelSplits);
  if (split != kSuccess) return 0;
  Require(parts.drive == (hasDrive ? UpperCase(path[0]) : 0));
  Require(parts.fromRoot ==
          (path.size() > (hasDrive ? 2u : 0u) && IsSeparator(path[hasDrive ? 2 : 0])));
  Require(parts.names == modelNames);

  size_t ups = 0;
  std::vector<std::string> down;
  ReduceDosNames(parts.names, &ups, &down);
  std::vector<std::string> model = start;
  bool escapes = false;
  for (const std::string& name : parts.names) {
    if (name == ".") continue;
    if (name != "..") {
      model.push_back(name);
    } else if (model.empty()) {
      escapes = true;
      break;
    } else {
      model.pop_back();
    }
  }
  Require((ups > start.size()) == escapes);
  if (!escapes) {
    std::vector<std::string> walked(start.begin(), start.end() - static_cast<long>(ups));
    walked.insert(walked.end(), down.begin(), down.end());
    Require(walked == model);
  }
  // What the host sees: no name that could climb out, no separator or NUL inside a name.
  for (const std::string& name : down) {
    Require(!name.empty() && name != "." && name != "..");
    for (char c : name) Require(!IsSeparator(c) && c != '\0');
  }
  return 0;
}
