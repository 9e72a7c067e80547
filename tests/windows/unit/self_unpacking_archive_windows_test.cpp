// The shared unpacker on the Windows disk role under wine, with an archive written byte by byte
// (there is no zip to run here): names the disk would take for a device or shorten are refused
// before anything is opened, and a member's case twin is a file that exists, as on POSIX.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/native/self_unpacking_archive.h"
#include "platform/windows/disk_drives.h"
#include "support/dos_code_output.h"
#include "support/scripted_console.h"
#include "support/stored_zip.h"
#include "support/temp_tree.h"

namespace {

using Lines = std::vector<std::string>;

Text AsText(const std::string& text) {
  return Text{text.data(), static_cast<uint16_t>(text.size())};
}

TEST(WindowsUnpacking, RefusesDeviceNamesAndAsksBeforeReplacingACaseTwin) {
  TempTree tree;
  ASSERT_TRUE(StartDrives());
  ASSERT_EQ(ChangeDirectory(AsText(tree.root)), kSuccess);
  WriteFileBytes(tree.root + "\\DUSKZIP.EXE",
                 StoredSelfUnpackingArchive({{"readme.txt", "first"},
                                             {"CON", "THIS TEXT CAME FROM THE ARCHIVE MEMBER CON"},
                                             {"nul.txt", "to the null device"},
                                             {"CONOUT$", "to the console's output"},
                                             {"README.", "without its dot"},
                                             {"README.TXT", "second"}}));
  QueueKeys(Keys("y"));
  ClearScreen();
  FileHandle archive = 0;
  ASSERT_EQ(OpenFileToRead(TextOf("DUSKZIP.EXE"), &archive), kSuccess);
  UnpackIfSelfUnpackingArchive(TextOf("DUSKZIP.EXE"), archive);
  CloseFile(archive);
  Lines rows = ScreenRows(ScriptedScreen());
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  EXPECT_EQ(rows, (Lines{"  Unpacking readme.txt", "Cannot unpack CON - Name holds a device",
                         "Cannot unpack nul.txt - Name holds a device",
                         "Cannot unpack CONOUT$ - Name holds a device",
                         "Cannot unpack README. - Name part ends in a dot or space",
                         "README.TXT exists. Replace it? (Y)es, (N)o, (A)ll: Y",
                         "  Unpacking README.TXT"}));
  EXPECT_EQ(FileBytes(tree.root + "\\README.TXT"), "second");
  EXPECT_EQ(NamesIn(tree.root), (std::set<std::string>{"DUSKZIP.EXE", "README.TXT"}));
  ChangeDirectory(TextOf("\\"));
}

}  // namespace
