// The Windows disk role on a real directory under wine, in what the contract's cases
// (tests/contract) leave to the host: the system's codes as DOS's, device names, names differing
// only in case, names the system would alter, the directory a drive starts in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <type_traits>

#include "drive_directory_windows.h"
#include "platform/backend.h"
#include "platform/windows/disk_drives.h"
#include "platform/windows/disk_errors.h"
#include "support/dos_code_output.h"

namespace {

namespace fs = std::filesystem;

Text AsText(const std::string& text) {
  return Text{text.data(), static_cast<uint16_t>(text.size())};
}

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory of the test's own, the current one while the test runs.
class WindowsDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root = fs::temp_directory_path() / ("duskinst-" + std::to_string(random()));
    fs::create_directories(root);
    ASSERT_TRUE(StartDrives());
    ASSERT_EQ(ChangeDirectory(AsText(Dos())), kSuccess);
  }
  void TearDown() override {
    ChangeDirectory(TextOf("\\"));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(root);
  }
  // The DOS path of `relative` inside the tree.
  std::string Dos(const std::string& relative = "") const {
    return relative.empty() ? root.string() : (root / relative).string();
  }

  fs::path root;
};

// The system's codes reach the layer as a type of their own: no number passes for one, and none
// passes for a DOS code, without the translation.
static_assert(!std::is_convertible_v<uint32_t, SystemError> &&
              !std::is_convertible_v<SystemError, uint32_t>);
static_assert(!std::is_convertible_v<SystemError, DosCode>);

// Each kind of the system's codes as DOS's: DOS's own numbers, the device errors (19 to 31 are
// 0 to 12 of DOS's handler), the rest as DOS would have failed, the unknown as a general failure.
TEST(SystemErrorTest, EachSystemCodeBecomesItsDosCode) {
  const struct {
    uint32_t error;  // the system's own number
    DosCode code;
  } cases[] = {
      {0, kSuccess},          {2, kFileNotFound},    {3, kPathNotFound},
      {4, kTooManyOpenFiles}, {5, kAccessDenied},    {6, kInvalidHandle},
      {15, kInvalidDrive},    {17, kNotSameDevice},  {19, kWriteProtected},
      {21, kDriveNotReady},   {31, kGeneralFailure}, {32, kAccessDenied},  // sharing violation
      {33, kAccessDenied},                                                 // lock violation
      {80, kAccessDenied},                                                 // the file exists
      {183, kAccessDenied},                                                // it exists already
      {39, kDiskFull},        // the disk is full (a handle's)
      {112, kDiskFull},       // not enough space on the disk
      {123, kPathNotFound},   // a name the system cannot take
      {161, kPathNotFound},   // a bad path
      {206, kPathNotFound},   // a name too long
      {267, kPathNotFound},   // not a directory
      {87, kGeneralFailure},  // a bad parameter
  };
  for (const auto& c : cases)
    EXPECT_EQ(DosCodeOfSystemError(SystemErrorOf(c.error)), c.code) << "system error " << c.error;
}

// A device's name, fresh or as an existing entry, is no file to write or read: the system would
// hand out the device itself (NUL swallows the bytes, CON shows them on the console). The
// handle is refused and closed, and nothing reaches the device or the directory.
TEST_F(WindowsDiskTest, DeviceNamesAreNoFiles) {
  const char* const names[] = {"CON", "con.txt", "CONOUT$", "NUL", "NUL.TXT", "nul", "AUX"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    FileHandle handle = 0;
    EXPECT_EQ(CreateFile(AsText(name), &handle), kAccessDenied);
    EXPECT_EQ(OpenFileToRead(AsText(name), &handle), kAccessDenied);
    EXPECT_EQ(CreateFile(AsText(Dos(name)), &handle), kAccessDenied);
  }
  // Every handle that was refused was closed: all of DOS's handles are still free.
  FileHandle handles[15];
  int handedOut = 0;
  while (handedOut < 15 &&
         CreateFile(AsText(std::to_string(handedOut) + ".F"), &handles[handedOut]) == kSuccess)
    ++handedOut;
  EXPECT_EQ(handedOut, 15);
  for (int i = 0; i < handedOut; ++i) CloseFile(handles[i]);
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 15);
}

// Names differing only in case are one file, as on DOS: while the first is still open to be
// written, the second is found (to be read, as a question before it is replaced does), and it
// can be replaced once the first has been closed.
TEST_F(WindowsDiskTest, CaseTwinsAreOneFileWhileTheFirstIsOpen) {
  FileHandle written = 0, read = 0;
  uint16_t taken = 0;
  ASSERT_EQ(CreateFile(TextOf("readme.txt"), &written), kSuccess);
  ASSERT_EQ(WriteToFile(written, reinterpret_cast<const uint8_t*>("first"), 5, &taken), kSuccess);
  ASSERT_EQ(OpenFileToRead(TextOf("README.TXT"), &read), kSuccess);
  EXPECT_EQ(CloseFile(read), kSuccess);
  ASSERT_EQ(CloseFile(written), kSuccess);
  ASSERT_EQ(CreateFile(TextOf("README.TXT"), &written), kSuccess);
  ASSERT_EQ(WriteToFile(written, reinterpret_cast<const uint8_t*>("second"), 6, &taken), kSuccess);
  ASSERT_EQ(CloseFile(written), kSuccess);
  ChangeDirectory(TextOf("."));
  EXPECT_EQ(Contents(root / "README.TXT"), "second");
}

// A file is written beside its name: an older file of the name keeps its bytes, whole, until the
// new one is closed, and only then is replaced; nothing else is left in the directory.
TEST_F(WindowsDiskTest, AnOldFileStaysWholeUntilTheNewOneIsClosed) {
  Put(root / "DUSKFANG.CFG", "old configuration");
  FileHandle written = 0;
  uint16_t taken = 0;
  ASSERT_EQ(CreateFile(TextOf("DUSKFANG.CFG"), &written), kSuccess);
  EXPECT_EQ(Contents(root / "DUSKFANG.CFG"), "old configuration") << "at the create";
  ASSERT_EQ(WriteToFile(written, reinterpret_cast<const uint8_t*>("new"), 3, &taken), kSuccess);
  EXPECT_EQ(Contents(root / "DUSKFANG.CFG"), "old configuration") << "after a write";
  ASSERT_EQ(CloseFile(written), kSuccess);
  EXPECT_EQ(Contents(root / "DUSKFANG.CFG"), "new");
  ChangeDirectory(TextOf("."));
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

// A file another holds open is not replaced: Windows lets no rename over a file whose holder did
// not share its deletion, so the close of the new one gives 5 (a holder that shares no writing
// would make it the create's), and the old file stays whole with nothing left beside it.
TEST_F(WindowsDiskTest, AFileHeldOpenByAnotherIsNotReplaced) {
  Put(root / "DUSKFANG.CFG", "old configuration");
  std::ifstream holder(root / "DUSKFANG.CFG", std::ios::binary);
  ASSERT_TRUE(holder.is_open());
  FileHandle written = 0;
  uint16_t taken = 0;
  // The holder shares reading and writing (the C library's open), so the create may begin.
  ASSERT_EQ(CreateFile(TextOf("DUSKFANG.CFG"), &written), kSuccess);
  ASSERT_EQ(WriteToFile(written, reinterpret_cast<const uint8_t*>("new"), 3, &taken), kSuccess);
  EXPECT_EQ(CloseFile(written), kAccessDenied);
  ChangeDirectory(TextOf("."));
  holder.close();
  EXPECT_EQ(Contents(root / "DUSKFANG.CFG"), "old configuration");
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

// What a cut left beside a file (its temporary, half written) is never taken for the file: not
// read or looked up by the file's name, and removed when the file is next written; a file that
// never got its name is still missing.
TEST_F(WindowsDiskTest, ATemporaryACutLeftIsNotTakenForTheFile) {
  Put(root / "DUSKFANG.CFG", "old configuration");
  Put(root / ".DUSKFANG.CFG.duskinst-new", "half a new one");
  Put(root / ".3RDPARTY.TMP.duskinst-new", "half a list");
  FileHandle handle = 0;
  uint16_t got = 0;
  uint8_t bytes[32] = {};
  ASSERT_EQ(OpenFileToRead(TextOf("DUSKFANG.CFG"), &handle), kSuccess);
  ASSERT_EQ(ReadFromFile(handle, bytes, sizeof bytes, &got), kSuccess);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), got), "old configuration");
  CloseFile(handle);
  EXPECT_EQ(OpenFileToRead(TextOf("3RDPARTY.TMP"), &handle), kFileNotFound);
  EXPECT_EQ(DeleteFile(TextOf("3RDPARTY.TMP")), kFileNotFound);
  ASSERT_EQ(CreateFile(TextOf("DUSKFANG.CFG"), &handle), kSuccess);
  ASSERT_EQ(WriteToFile(handle, reinterpret_cast<const uint8_t*>("new"), 3, &got), kSuccess);
  ASSERT_EQ(CloseFile(handle), kSuccess);
  ChangeDirectory(TextOf("."));
  EXPECT_EQ(Contents(root / "DUSKFANG.CFG"), "new");
  EXPECT_FALSE(fs::exists(root / ".DUSKFANG.CFG.duskinst-new"));
  EXPECT_EQ(Contents(root / ".3RDPARTY.TMP.duskinst-new"), "half a list");
}

// A name ending in a dot or a space is one the system would change ("README." would become
// README): no such name is found or made (kPathNotFound, as for a name the system refuses), and
// a directory answer with a trailing blank is no directory, as on every other host.
TEST_F(WindowsDiskTest, NamesTheSystemWouldAlterAreNoNames) {
  fs::create_directory(root / "LORD");
  Put(root / "README", "kept");
  const char* const names[] = {"README.", "README ", "README. .", "LORD.", "LORD ", "..."};
  FileHandle handle = 0;
  for (const char* name : names) {
    SCOPED_TRACE(std::string("'") + name + "'");
    EXPECT_EQ(OpenFileToRead(AsText(name), &handle), kPathNotFound);
    EXPECT_EQ(CreateFile(AsText(name), &handle), kPathNotFound);
    EXPECT_EQ(DeleteFile(AsText(name)), kPathNotFound);
    EXPECT_EQ(RenameFile(TextOf("README"), AsText(name)), kPathNotFound);
    EXPECT_EQ(MakeDirectory(AsText(name)), kPathNotFound);
    EXPECT_EQ(ChangeDirectory(AsText(name)), kPathNotFound);
  }
  EXPECT_EQ(ChangeDirectory(AsText(Dos("LORD "))), kPathNotFound);
  EXPECT_EQ(ChangeDirectory(TextOf("LORD .\\.")), kPathNotFound);
  EXPECT_EQ(OpenFileToRead(TextOf("LORD \\README"), &handle), kPathNotFound);
  EXPECT_EQ(ChangeDirectory(TextOf("LORD\\.")), kSuccess);
  EXPECT_EQ(Contents(root / "README"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

// A drive the program has not used yet starts in the directory the system keeps for it (in the
// variable "=X:" of the environment), as DOS starts each drive where it last was. In a death
// test's child: a process that has used no drive but the one it started on.
TEST(DriveDirectoryTest, ADriveNotUsedYetStartsInTheDirectoryTheSystemKeepsForIt) {
  const std::string other = fs::current_path().string()[0] == 'C' ? "Z:" : "C:";
  fs::path kept;
  for (const fs::directory_entry& entry : fs::directory_iterator(other + "\\"))
    if (kept.empty() && entry.is_directory()) kept = entry.path();
  ASSERT_FALSE(kept.empty()) << "no directory on " << other;
  EXPECT_EXIT(
      {
        if (!StartDrives() || !KeepDriveDirectory(other[0], kept.string())) exit(2);
        const DosCode code = ChangeDirectory(AsText(other));
        std::cerr << "code " << code << ", in " << fs::current_path().string() << ", kept "
                  << kept.string();
        exit(code == kSuccess && fs::equivalent(fs::current_path(), kept) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The directory the system keeps for a drive is learnt whole, also longer than MAX_PATH (260
// characters), which the system allows where long paths are on. In a death test's child, as
// above; the directory is made in the temporary folder, which is on the other drive.
TEST(DriveDirectoryTest, ADriveNotUsedYetStartsInADirectoryLongerThanMaxPath) {
  const std::string other = fs::current_path().string()[0] == 'C' ? "Z:" : "C:";
  fs::path deep =
      fs::temp_directory_path() / ("duskinst-deep-" + std::to_string(std::random_device()()));
  if (deep.string().substr(0, 2) != other)
    GTEST_SKIP() << "the temporary folder is not on " << other;
  const fs::path top = deep;
  while (deep.string().size() <= 300) deep /= "ABCDEFGHIJ";
  fs::create_directories(deep);
  EXPECT_EXIT(
      {
        if (!StartDrives() || !KeepDriveDirectory(other[0], deep.string())) exit(2);
        const DosCode code = ChangeDirectory(AsText(other));
        // The process follows: a file made by a relative name lands there.
        FileHandle file = 0;
        const DosCode made = CreateFile(TextOf("HERE.TXT"), &file);
        if (made == kSuccess) CloseFile(file);
        std::cerr << "code " << code << ", made " << made << ", the drive's directory "
                  << DriveDirectory(other[0]);
        exit(code == kSuccess && made == kSuccess && DriveDirectory(other[0]) == deep.string() ? 0
                                                                                               : 1);
      },
      testing::ExitedWithCode(0), "");
  // Left to the prefix's removal at the end of the run: the C library's calls that
  // std::filesystem stands on stop at MAX_PATH.
  std::error_code ignored;
  fs::remove_all(top, ignored);
}

}  // namespace
