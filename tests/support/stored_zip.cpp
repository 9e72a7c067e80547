#include "support/stored_zip.h"

#include <cstdint>

#include "support/self_unpacking_archive.h"

namespace {

void Put(std::string* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

// ZIP's CRC-32, bit by bit.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// What a local header and a directory entry share: version, flags, method, time, checksum,
// sizes, the name's length and no extra field.
std::string CommonFields(const std::string& name, const std::string& bytes) {
  std::string common;
  Put(&common, 20, 2);
  Put(&common, 0, 2);
  Put(&common, 0, 2);  // stored
  Put(&common, 0, 4);
  Put(&common, Crc32(bytes), 4);
  Put(&common, static_cast<uint32_t>(bytes.size()), 4);
  Put(&common, static_cast<uint32_t>(bytes.size()), 4);
  Put(&common, static_cast<uint32_t>(name.size()), 2);
  Put(&common, 0, 2);
  return common;
}

}  // namespace

std::string StoredSelfUnpackingArchive(
    const std::vector<std::pair<std::string, std::string>>& members) {
  std::string zip, directory;
  for (const auto& [name, bytes] : members) {
    const uint32_t offset = static_cast<uint32_t>(zip.size());
    const std::string common = CommonFields(name, bytes);
    zip += std::string("PK\3\4", 4) + common + name + bytes;
    directory += std::string("PK\1\2", 4);
    Put(&directory, 20, 2);  // made by: DOS
    directory += common;
    Put(&directory, 0, 10);  // comment, disk, internal and external attributes
    Put(&directory, offset, 4);
    directory += name;
  }
  const uint32_t directoryAt = static_cast<uint32_t>(zip.size());
  zip += directory + std::string("PK\5\6", 4);
  Put(&zip, 0, 4);
  Put(&zip, static_cast<uint32_t>(members.size()), 2);
  Put(&zip, static_cast<uint32_t>(members.size()), 2);
  Put(&zip, static_cast<uint32_t>(directory.size()), 4);
  Put(&zip, directoryAt, 4);
  Put(&zip, 0, 2);
  return DosProgramBytes() + zip;
}
