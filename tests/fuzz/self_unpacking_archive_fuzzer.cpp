// The self-unpacking archive's reading, against a model: the input describes members (name,
// bytes, stored or deflated), how the offsets count and one damage to the archive. The archive is
// written by the tests' own ZIP writer (support/zip_writer.h), then unpacked through the real disk
// layer in a directory on tmpfs. Undamaged, exactly the members come out, byte for byte; damaged,
// whatever comes out is some member's bytes, nothing half-written stays and nothing lands outside;
// with overlapping members nothing comes out.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/native/self_unpacking_archive.h"
#include "support/archive_maker.h"
#include "support/scripted_console.h"
#include "support/temp_tree.h"
#include "support/zip_writer.h"

namespace {

void Require(bool holds) {
  if (!holds) abort();
}

// The input, read from its front.
struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::string Bytes(size_t count) {
    std::string bytes;
    while (count-- > 0 && size > 0) bytes.push_back(static_cast<char>(Byte()));
    return bytes;
  }
};

struct Member {
  std::string name;
  std::string bytes;
  bool deflated;
};

std::string Deflated(const std::string& bytes) {
  z_stream stream{};
  Require(deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK);
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  Require(deflate(&stream, Z_FINISH) == Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The members as ZIP entries, stored or deflated as each says.
std::vector<ZipEntry> EntriesOf(const std::vector<Member>& members) {
  std::vector<ZipEntry> entries;
  for (const Member& member : members) {
    const auto* data = reinterpret_cast<const Bytef*>(member.bytes.data());
    const auto size = static_cast<uint32_t>(member.bytes.size());
    entries.push_back({member.name, member.deflated ? Deflated(member.bytes) : member.bytes,
                       static_cast<uint16_t>(member.deflated ? 8 : 0),
                       static_cast<uint32_t>(crc32(0, data, size)), size});
  }
  return entries;
}

void RemoveTree(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return;
  if (S_ISDIR(status.st_mode)) {
    chmod(path.c_str(), 0700);
    if (DIR* directory = opendir(path.c_str())) {
      while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") RemoveTree(path + "/" + name);
      }
      closedir(directory);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// Every regular file below `path` by its relative name; other kinds as "?".
void Collect(const std::string& path, const std::string& relative,
             std::map<std::string, std::string>* files) {
  DIR* directory = opendir(path.c_str());
  Require(directory != nullptr);
  while (dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status;
    Require(lstat((path + "/" + name).c_str(), &status) == 0);
    if (S_ISDIR(status.st_mode))
      Collect(path + "/" + name, relative + name + "/", files);
    else
      (*files)[relative + name] = S_ISREG(status.st_mode) ? FileBytes(path + "/" + name) : "?";
  }
  closedir(directory);
}

std::string root;

// A directory on tmpfs for the runs, made current once and removed at the end.
std::string Workshop() {
  if (root.empty()) {
    char pattern[] = "/dev/shm/zip_fuzz.XXXXXX";
    Require(mkdtemp(pattern) != nullptr);
    root = pattern;
    Require(mkdir((root + "/work").c_str(), 0700) == 0);
    Require(chdir((root + "/work").c_str()) == 0);
    atexit([] { RemoveTree(root); });
  }
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input{data, size};
  const std::string root = Workshop();
  const std::string work = root + "/work";
  // The members: distinct names, since a repeated one would be a replacement.
  std::vector<Member> members;
  const int count = input.Byte() % 6;
  for (int i = 0; i < count; ++i) {
    std::string name = "M" + std::to_string(i) + input.Bytes(input.Byte() % 4);
    const uint8_t form = input.Byte();
    members.push_back(Member{name, input.Bytes(form >> 1), (form & 1) != 0});
  }
  const uint8_t how = input.Byte();
  const std::string program = DosProgramBytes();
  // One damage: none, the file cut at a place, one byte changed there, or members that overlap.
  const uint8_t damage = (how >> 1) % 4;
  std::string archive =
      program + ZipOf(EntriesOf(members), (how & 1) != 0 ? program.size() : 0, damage == 3);
  const size_t at = archive.empty() ? 0 : (input.Byte() << 8 | input.Byte()) % archive.size();
  if (damage == 1) archive.resize(at);
  if (damage == 2) archive[at] = static_cast<char>(archive[at] ^ (input.Byte() | 1));

  for (const std::string& name : NamesIn(work)) RemoveTree(work + "/" + name);
  WriteFileBytes(work + "/DUSKZIP.EXE", archive);
  DiscardTypeAhead();
  QueueKeys(Keys("a"));
  ClearScreen();
  FileHandle opened = 0;
  if (OpenFileToRead(TextOf("DUSKZIP.EXE"), &opened) == kSuccess) {
    UnpackIfSelfUnpackingArchive(TextOf("DUSKZIP.EXE"), opened);
    CloseFile(opened);
  }

  std::map<std::string, std::string> files;
  Collect(work, "", &files);
  files.erase("DUSKZIP.EXE");
  Require(NamesIn(root) == std::set<std::string>{"work"});
  if (damage == 0) {
    std::map<std::string, std::string> expected;
    for (const Member& member : members) {
      std::string upper = member.name;
      for (char& c : upper) c = UpperCase(c);
      expected[upper] = member.bytes;
    }
    // A name holding a separator or characters DOS refuses may not come out as it was.
    bool plain = true;
    for (const Member& member : members)
      for (unsigned char c : member.name)
        plain = plain && c > ' ' && c < 0x7F && c != '/' && c != '\\' && c != ':' && c != '.' &&
                c != '*' && c != '?';
    if (plain) Require(files == expected);
  }
  // Overlapping members are refused whole.
  if (damage == 3 && members.size() >= 2) Require(files.empty());
  std::set<std::string> contents;
  for (const Member& member : members) contents.insert(member.bytes);
  for (const auto& [name, bytes] : files) Require(contents.count(bytes) == 1);
  return 0;
}
