// DOS file handles on this machine: what the contract's cases (tests/contract) leave to the host,
// links, devices and FIFOs in a file's place, host names without a code page form, the full disk,
// the write-protected disk.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "services/disk_tree.h"
#include "support/dos_code_output.h"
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
        kSuccess);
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
    EXPECT_EQ(ReadFromFile(handle, piece, sizeof piece, &got), kSuccess);
    bytes.append(reinterpret_cast<char*>(piece), got);
  } while (got == sizeof piece);
  return bytes;
}

using FileHandleTest = DiskTest;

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
    EXPECT_EQ(OpenFileToRead(AsText(name), &handle), kAccessDenied) << name << " opened";
    EXPECT_EQ(CreateFile(AsText(name), &handle), kAccessDenied) << name << " created";
  }
  FileHandle handle = 0;
  ASSERT_EQ(OpenFileToRead(TextOf("TWICE.DAT"), &handle), kSuccess) << "read it may be";
  EXPECT_EQ(ReadInPieces(handle), "plain");
  EXPECT_EQ(CloseFile(handle), kSuccess);
  ASSERT_EQ(CreateFile(TextOf("TWICE.DAT"), &handle), kSuccess);
  EXPECT_EQ(CloseFile(handle), kSuccess);
  EXPECT_EQ(tree.ReadFile("TWICE.DAT"), "");
  EXPECT_EQ(outside.ReadFile("VICTIM"), "secret");
  EXPECT_EQ(tree.ReadFile("PLAIN.DAT"), "plain");
  EXPECT_FALSE(tree.Exists("NOWHERE"));
}

// Host names are UTF-8: one that is not (the byte 81h alone) has no code page 437 form, so no
// DOS name reaches it, not even the byte itself.
TEST_F(FileHandleTest, AHostNameThatIsNoUtf8IsNotFound) {
  tree.WriteFile("\x81.RAW", "not UTF-8");
  FileHandle handle = 0;
  EXPECT_EQ(OpenFileToRead(TextOf("\x81.RAW"), &handle), kFileNotFound);
  EXPECT_EQ(tree.ReadFile("\x81.RAW"), "not UTF-8");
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
  ASSERT_EQ(CreateFile(TextOf("E:\\FULL.DAT"), &handle), kSuccess);
  EXPECT_EQ(WriteInPieces(handle, Pattern(300)), 0u);
  uint8_t byte = 'x';
  uint16_t taken = 1;
  EXPECT_EQ(WriteToFile(handle, &byte, 1, &taken), kSuccess);
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(CloseFile(handle), kSuccess);
}

// A real file system that fills up: the write that meets the end comes back short, and the file
// holds exactly the bytes reported taken, a first part of what was handed over.
TEST_F(FileHandleTest, FullFileSystemKeepsTheBytesTaken) {
  tree.MakeDirectory("SMALL");
  SmallFileSystem small(tree.Path("SMALL"));
  if (!small.mounted) GTEST_SKIP() << "no tmpfs mount here: " << strerror(errno);
  MapDriveForTest('E', small.directory.c_str());
  FileHandle handle = 0;
  ASSERT_EQ(CreateFile(TextOf("E:\\BIG.DAT"), &handle), kSuccess);
  const std::string bytes = Pattern(1024 * 1024);
  const size_t taken = WriteInPieces(handle, bytes);
  EXPECT_LT(taken, bytes.size());
  EXPECT_EQ(CloseFile(handle), kSuccess);
  const std::string kept = tree.ReadFile("SMALL/BIG.DAT");
  EXPECT_GT(kept.size(), 0u);
  EXPECT_EQ(kept, bytes.substr(0, taken));
}

// A disk mounted read-only is DOS's write-protected disk: every change fails with 150 and asks
// no one, a delete held for a replacement at the call that carries it out; reading goes on.
TEST_F(FileHandleTest, AWriteProtectedDiskGives150ForEveryChange) {
  tree.MakeDirectory("LOCKED");
  SmallFileSystem disk(tree.Path("LOCKED"));
  if (!disk.mounted) GTEST_SKIP() << "no tmpfs mount here: " << strerror(errno);
  tree.WriteFile("LOCKED/OLD.DAT", "old");
  ASSERT_EQ(mount("", disk.directory.c_str(), "", MS_REMOUNT | MS_RDONLY, ""), 0)
      << strerror(errno);
  MapDriveForTest('E', disk.directory.c_str());
  FileHandle handle = 0;
  EXPECT_EQ(CreateFile(TextOf("E:\\NEW.DAT"), &handle), kWriteProtected);
  EXPECT_EQ(CreateFile(TextOf("E:\\OLD.DAT"), &handle), kWriteProtected);
  EXPECT_EQ(RenameFile(TextOf("E:\\OLD.DAT"), TextOf("E:\\NEW.DAT")), kWriteProtected);
  EXPECT_EQ(DeleteFile(TextOf("E:\\OLD.DAT")), kSuccess);
  EXPECT_EQ(ChangeDirectory(TextOf("E:\\")), kWriteProtected);
  ASSERT_EQ(OpenFileToRead(TextOf("E:\\OLD.DAT"), &handle), kSuccess);
  EXPECT_EQ(ReadInPieces(handle), "old");
  EXPECT_EQ(CloseFile(handle), kSuccess);
}

}  // namespace
