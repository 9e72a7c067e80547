/*
 * Turns names and bytes into uncompressed ZIP entries with their checksums and puts the resulting
 * ZIP behind a DOS program.
 */
#include "support/stored_zip.h"

#include <cstdint>

#include "support/archive_maker.h"
#include "support/zip_writer.h"

namespace {

// ZIP's CRC-32, bit by bit.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // 0 - (crc & 1) is all ones when the low bit is set, else 0, so the polynomial is mixed in
    // only then.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

}  // namespace

std::string StoredSelfUnpackingArchive(
    const std::vector<std::pair<std::string, std::string>>& members) {
  std::vector<ZipEntry> entries;
  for (const auto& [name, bytes] : members)
    entries.push_back({name, bytes, 0, Crc32(bytes), static_cast<uint32_t>(bytes.size())});
  return DosProgramBytes() + ZipOf(entries, 0, false);
}
