// DOS file handles: opening, creating, reading and writing across many calls, and the full
// disk.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/disk_services.h"
#include "services/disk_tree.h"
#include "support/drive_mapping.h"
#include "support/small_file_system.h"

namespace {

// Bytes that differ from block to block, so a lost or repeated block shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Writes `bytes` in 128-byte handovers until all went or the disk took less; gives what went.
size_t WriteInPieces(FileHandle handle, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    uint16_t piece = static_cast<uint16_t>(std::min<size_t>(128, bytes.size() - done));
    uint16_t taken = 0;
    EXPECT_EQ(
        WriteToFile(handle, reinterpret_cast<const uint8_t*>(bytes.data() + done), piece, &taken),
        0);
    done += taken;
    if (taken < piece) break;
  }
  return done;
}

std::string ReadInPieces(FileHandle handle) {
  std::string bytes;
  uint8_t piece[128];
  uint16_t got = 0;
  do {
    EXPECT_EQ(ReadFromFile(handle, piece, sizeof piece, &got), 0);
    bytes.append(reinterpret_cast<char*>(piece), got);
  } while (got == sizeof piece);
  return bytes;
}

using FileHandleTest = DiskTest;

TEST_F(FileHandleTest, WrittenBytesReadBackAcrossBlocks) {
  const std::string bytes = Pattern(200 * 1024 + 77);
  FileHandle handle = 0;
  ASSERT_EQ(CreateFile(TextOf("3rdparty.tmp"), &handle), 0);
  EXPECT_EQ(WriteInPieces(handle, bytes), bytes.size());
  ASSERT_EQ(CloseFile(handle), 0);
  EXPECT_EQ(tree.ReadFile("3RDPARTY.TMP"), bytes);

  ASSERT_EQ(OpenFileToRead(TextOf("3RDPARTY.TMP"), &handle), 0);
  EXPECT_EQ(ReadInPieces(handle), bytes);
  uint8_t byte = 0;
  uint16_t got = 1;
  EXPECT_EQ(ReadFromFile(handle, &byte, 1, &got), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(CloseFile(handle), 0);
}

TEST_F(FileHandleTest, CreateEmptiesAnExistingFileOfAnyCase) {
  tree.WriteFile("duskfang.cfg", "old contents");
  FileHandle handle = 0;
  ASSERT_EQ(CreateFile(TextOf("DUSKFANG.CFG"), &handle), 0);
  ASSERT_EQ(CloseFile(handle), 0);
  EXPECT_EQ(tree.ReadFile("duskfang.cfg"), "");
  EXPECT_FALSE(tree.Exists("DUSKFANG.CFG"));
}

TEST_F(FileHandleTest, RefusalsGiveTheirCodes) {
  tree.WriteFile("LOCKED.DAT", "keep");
  tree.SetReadOnly("LOCKED.DAT");
  tree.MakeDirectory("DIR");
  FileHandle handle = 0;
  struct Case {
    const char* name;
    bool create;
    DosCode code;
  } cases[] = {
      {"NOSUCH.DAT", false, 2},  {"NODIR\\A.DAT", false, 3}, {"Q:\\A.DAT", false, 15},
      {"DIR", false, 5},         {"locked.dat", true, 5},    {"DIR", true, 5},
      {"NODIR\\A.DAT", true, 3}, {"Q:\\A.DAT", true, 15},
  };
  for (const Case& c : cases) {
    DosCode code =
        c.create ? CreateFile(AsText(c.name), &handle) : OpenFileToRead(AsText(c.name), &handle);
    EXPECT_EQ(code, c.code) << c.name << (c.create ? " created" : " opened");
  }
  EXPECT_EQ(tree.ReadFile("LOCKED.DAT"), "keep");
  EXPECT_FALSE(tree.Exists("A.DAT"));
}

// Only a regular file is opened or replaced; an existing one is removed, never emptied, so a
// second name keeps its bytes. Links are never followed, and nothing waits for a FIFO's other end.
TEST_F(FileHandleTest, AnythingButARegularFileIs5AndStaysUntouched) {
  TempTree outside;
  outside.WriteFile("VICTIM", "secret");
  tree.WriteFile("PLAIN.DAT", "plain");
  ASSERT_EQ(symlink(outside.Path("VICTIM").c_str(), tree.Path("LINK.DAT").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", tree.Path("ZERO.DAT").c_str()), 0);
  ASSERT_EQ(symlink(tree.Path("NOWHERE").c_str(), tree.Path("DANGLING.DAT").c_str()), 0);
  ASSERT_EQ(mkfifo(tree.Path("FIFO.DAT").c_str(), 0666), 0);
  ASSERT_EQ(link(tree.Path("PLAIN.DAT").c_str(), tree.Path("TWICE.DAT").c_str()), 0);
  for (const char* name : {"LINK.DAT", "ZERO.DAT", "DANGLING.DAT", "FIFO.DAT"}) {
    FileHandle handle = 0;
    EXPECT_EQ(OpenFileToRead(AsText(name), &handle), 5) << name << " opened";
    EXPECT_EQ(CreateFile(AsText(name), &handle), 5) << name << " created";
  }
  FileHandle handle = 0;
  ASSERT_EQ(OpenFileToRead(TextOf("TWICE.DAT"), &handle), 0) << "read it may be";
  EXPECT_EQ(ReadInPieces(handle), "plain");
  EXPECT_EQ(CloseFile(handle), 0);
  ASSERT_EQ(CreateFile(TextOf("TWICE.DAT"), &handle), 0);
  EXPECT_EQ(CloseFile(handle), 0);
  EXPECT_EQ(tree.ReadFile("TWICE.DAT"), "");
  EXPECT_EQ(outside.ReadFile("VICTIM"), "secret");
  EXPECT_EQ(tree.ReadFile("PLAIN.DAT"), "plain");
  EXPECT_FALSE(tree.Exists("NOWHERE"));
}

// DOS names are code page 437 bytes, host names UTF-8: 81h is "ü" on the host, 80h "Ç", both
// ways.
TEST_F(FileHandleTest, NamesMeetTheHostInUtf8) {
  tree.MakeDirectory("M\u00fcll");
  tree.WriteFile("\x81.RAW", "not UTF-8");  // a host name without a code page form
  tree.WriteFile("\u00c7a.dat", "C with cedilla");
  FileHandle handle = 0;
  ASSERT_EQ(CreateFile(TextOf("m\x81ll\\\x81"
                              "ber.txt"),
                       &handle),
            0);
  ASSERT_EQ(CloseFile(handle), 0);
  EXPECT_EQ(NamesIn(tree.Path("M\u00fcll")), std::set<std::string>{"\u00fcBER.TXT"});
  EXPECT_EQ(OpenFileToRead(TextOf("\x81.RAW"), &handle), 2);
  // Found by its DOS spelling, the case of the rest not the host's.
  ASSERT_EQ(OpenFileToRead(TextOf("\x80"
                                  "A.DAT"),
                           &handle),
            0);
  EXPECT_EQ(ReadInPieces(handle), "C with cedilla");
  EXPECT_EQ(CloseFile(handle), 0);
  ASSERT_EQ(CreateFile(TextOf("\x80"
                              "new.txt"),
                       &handle),
            0);
  ASSERT_EQ(CloseFile(handle), 0);
  EXPECT_TRUE(tree.Exists("\u00c7NEW.TXT"));
  ASSERT_EQ(ChangeDirectory(TextOf("M\x81LL")), 0);
  EXPECT_EQ(WorkingDirectory(), tree.Path("M\u00fcll"));
}

TEST_F(FileHandleTest, WrongDirectionAndClosedHandles) {
  tree.WriteFile("IN.TXT", "abc");
  FileHandle reading = 0;
  FileHandle writing = 0;
  ASSERT_EQ(OpenFileToRead(TextOf("IN.TXT"), &reading), 0);
  ASSERT_EQ(CreateFile(TextOf("OUT.TXT"), &writing), 0);
  uint8_t byte = 'x';
  uint16_t count = 0;
  EXPECT_EQ(WriteToFile(reading, &byte, 1, &count), 5);
  EXPECT_EQ(ReadFromFile(writing, &byte, 1, &count), 5);
  EXPECT_EQ(CloseFile(reading), 0);
  EXPECT_EQ(CloseFile(writing), 0);
  EXPECT_EQ(CloseFile(reading), 6);
  EXPECT_EQ(ReadFromFile(reading, &byte, 1, &count), 6);
  EXPECT_EQ(WriteToFile(writing, &byte, 1, &count), 6);
  EXPECT_EQ(tree.ReadFile("IN.TXT"), "abc");
}

TEST_F(FileHandleTest, TooManyOpenFilesIs4) {
  tree.WriteFile("IN.TXT", "abc");
  std::vector<FileHandle> handles;
  FileHandle handle = 0;
  DosCode code = 0;
  while ((code = OpenFileToRead(TextOf("IN.TXT"), &handle)) == 0 && handles.size() < 100)
    handles.push_back(handle);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(handles.size(), 15u);
  for (FileHandle open : handles) EXPECT_EQ(CloseFile(open), 0);
  EXPECT_EQ(OpenFileToRead(TextOf("IN.TXT"), &handle), 0);
  EXPECT_EQ(CloseFile(handle), 0);
}

// A disk without a free byte: each write comes back short at once, taking nothing, as a full DOS
// disk does; the close then has nothing left to report.
TEST_F(FileHandleTest, FullDiskGivesShortWrites) {
  tree.MakeDirectory("FULL");
  SmallFileSystem full(tree.Path("FULL"));
  if (!full.mounted) GTEST_SKIP() << "no tmpfs mount here: " << strerror(errno);
  full.Fill();
  MapDriveForTest('E', full.directory.c_str());
  FileHandle handle = 0;
  ASSERT_EQ(CreateFile(TextOf("E:\\FULL.DAT"), &handle), 0);
  EXPECT_EQ(WriteInPieces(handle, Pattern(300)), 0u);
  uint8_t byte = 'x';
  uint16_t taken = 1;
  EXPECT_EQ(WriteToFile(handle, &byte, 1, &taken), 0);
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(CloseFile(handle), 0);
}

// A real file system that fills up: the write that meets the end comes back short, and the file
// holds exactly the bytes reported taken, a first part of what was handed over.
TEST_F(FileHandleTest, FullFileSystemKeepsTheBytesTaken) {
  tree.MakeDirectory("SMALL");
  SmallFileSystem small(tree.Path("SMALL"));
  if (!small.mounted) GTEST_SKIP() << "no tmpfs mount here: " << strerror(errno);
  MapDriveForTest('E', small.directory.c_str());
  FileHandle handle = 0;
  ASSERT_EQ(CreateFile(TextOf("E:\\BIG.DAT"), &handle), 0);
  const std::string bytes = Pattern(1024 * 1024);
  const size_t taken = WriteInPieces(handle, bytes);
  EXPECT_LT(taken, bytes.size());
  EXPECT_EQ(CloseFile(handle), 0);
  const std::string kept = tree.ReadFile("SMALL/BIG.DAT");
  EXPECT_GT(kept.size(), 0u);
  EXPECT_EQ(kept, bytes.substr(0, taken));
}

}  // namespace
