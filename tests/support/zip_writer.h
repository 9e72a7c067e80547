// ZIP data written byte by byte: local headers and data, the directory and the end record, for
// the tests' stored archives and the unpacker's fuzzer. Inline, so that a test built of single
// files needs no further one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One member as it stands in a ZIP: its name, its data as stored (`packed`), the method (0
// stored, 8 deflated), and the CRC-32 and size of its bytes unpacked.
struct ZipEntry {
  std::string name;
  std::string packed;
  uint16_t method;
  uint32_t crc;
  uint32_t size;
};

// `value`'s low `bytes` bytes (at most 4), least significant first.
inline void PutLittleEndian(std::string* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

// What a local header and a directory entry share: version, flags, method, time, checksum,
// sizes, the name's length and no extra field.
inline std::string CommonZipFields(const ZipEntry& entry) {
  std::string common;
  PutLittleEndian(&common, 20, 2);  // version needed
  PutLittleEndian(&common, 0, 2);   // flags
  PutLittleEndian(&common, entry.method, 2);
  PutLittleEndian(&common, 0, 4);  // time and date
  PutLittleEndian(&common, entry.crc, 4);
  PutLittleEndian(&common, static_cast<uint32_t>(entry.packed.size()), 4);
  PutLittleEndian(&common, entry.size, 4);
  PutLittleEndian(&common, static_cast<uint32_t>(entry.name.size()), 2);
  PutLittleEndian(&common, 0, 2);  // extra
  return common;
}

// Local headers and data, the directory, the end record; offsets from `base` on. `shared`:
// every directory entry points at the first member's local header, as an archive whose members
// overlap.
inline std::string ZipOf(const std::vector<ZipEntry>& entries, uint32_t base, bool shared) {
  std::string zip, directory;
  for (const ZipEntry& entry : entries) {
    const uint32_t offset = base + (shared ? 0 : static_cast<uint32_t>(zip.size()));
    const std::string common = CommonZipFields(entry);
    zip += std::string("PK\3\4", 4) + common + entry.name + entry.packed;
    directory += std::string("PK\1\2", 4);
    PutLittleEndian(&directory, 20, 2);  // made by: DOS
    directory += common;
    PutLittleEndian(&directory, 0, 2);  // comment
    PutLittleEndian(&directory, 0, 2);  // disk
    PutLittleEndian(&directory, 0, 2);  // internal attributes
    PutLittleEndian(&directory, 0, 4);  // external attributes
    PutLittleEndian(&directory, offset, 4);
    directory += entry.name;
  }
  const uint32_t directoryAt = base + static_cast<uint32_t>(zip.size());
  zip += directory + std::string("PK\5\6", 4);
  PutLittleEndian(&zip, 0, 4);
  PutLittleEndian(&zip, static_cast<uint32_t>(entries.size()), 2);
  PutLittleEndian(&zip, static_cast<uint32_t>(entries.size()), 2);
  PutLittleEndian(&zip, static_cast<uint32_t>(directory.size()), 4);
  PutLittleEndian(&zip, directoryAt, 4);
  PutLittleEndian(&zip, 0, 2);
  return zip;
}
