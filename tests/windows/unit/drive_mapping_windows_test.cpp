// The drives the Windows tests map (drive_mapping_windows.cpp) as the layer meets them: under
// wine a file's volume follows the drive whose root holds it, and a process learns a changed
// drive link at the next second of the clock at the latest, so a mapping must be complete for
// the process before the test goes on. Otherwise a file's identity changes at that second, under
// a delete that holds it for the rename completing its replacement.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/backend.h"
#include "support/as_text.h"
#include "support/dos_code_output.h"
#include "support/drive_mapping.h"
#include "support/temp_tree.h"
// After backend.h, whose CreateFile and DeleteFile its macros would rename; the backend's
// DeleteFile is called here.
#include <windows.h>
#undef DeleteFile

namespace {

// Returns early in the clock's next second, when wine looks at the drive links again: a tenth of
// a second in, where the clock read here and the one wine's view goes by are both in it.
void ToNextSecond() {
  const std::time_t now = std::time(nullptr);
  while (std::time(nullptr) == now) Sleep(5);
  Sleep(100);
}

// The volume and file index of the file `path`, "" when it cannot be opened.
std::string IdentityOf(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!known) return "";
  return std::to_string(information.dwVolumeSerialNumber) + ":" +
         std::to_string(information.nFileIndexHigh) + ":" +
         std::to_string(information.nFileIndexLow);
}

struct DriveMappingTest : testing::Test {
  void SetUp() override { ResetDrivesForTest(); }
  void TearDown() override { ResetDrivesForTest(); }
};

// A file under a directory just mapped as a drive is the same file to the process a second later.
TEST_F(DriveMappingTest, AFileKeepsItsIdentityAcrossTheSecondAfterItsDriveIsMapped) {
  TempTree tree;
  tree.WriteFile("FILE.DAT", "bytes");
  // Looked at before the mapping, in the second it is made.
  ToNextSecond();
  ASSERT_NE(IdentityOf(tree.Path("FILE.DAT")), "");
  MapDriveForTest('M', tree.root.c_str());
  const std::string mapped = IdentityOf(tree.Path("FILE.DAT"));
  ToNextSecond();
  EXPECT_EQ(IdentityOf(tree.Path("FILE.DAT")), mapped);
}

// The host list's replacement as the installation makes it on a drive mapped a moment before:
// the delete holds the old list, and the rename a second later still finds it there.
TEST_F(DriveMappingTest, AReplacementOnADriveJustMappedCompletesInTheNextSecond) {
  TempTree tree;
  tree.WriteFile("3RDPARTY.DAT", "old list");
  tree.WriteFile("3RDPARTY.TMP", "new list");
  ToNextSecond();
  ASSERT_NE(IdentityOf(tree.Path("3RDPARTY.DAT")), "");
  MapDriveForTest('M', tree.root.c_str());
  ASSERT_EQ(DeleteFile(AsText("M:\\3RDPARTY.DAT")), kSuccess);
  ToNextSecond();
  EXPECT_EQ(RenameFile(AsText("M:\\3RDPARTY.TMP"), AsText("M:\\3RDPARTY.DAT")), kSuccess);
  EXPECT_EQ(tree.ReadFile("3RDPARTY.DAT"), "new list");
  EXPECT_FALSE(tree.Exists("3RDPARTY.TMP"));
}

}  // namespace
