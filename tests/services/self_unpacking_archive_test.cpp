// The self-unpacking archive the layer opens itself when the host cannot start the DOS program:
// real archives of our DOS program and Debian's zip, unpacked through the disk calls.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "services/disk_tree.h"
#include "platform/disk_services.h"
#include "support/drive_mapping.h"
#include "support/scripted_console.h"
#include "support/self_unpacking_archive.h"
#include "support/small_file_system.h"

namespace {

using Lines = std::vector<std::string>;

class SelfUnpackingArchiveTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    ClearScreen();
  }

  // The archive of `source` as DUSKZIP.EXE in the test tree.
  void MakeArchive(bool adjust = true, const std::string& options = "") {
    MakeSelfUnpackingArchive(source.root, tree.Path("DUSKZIP.EXE"), adjust, options);
  }

  // Runs the program and gives the screen's lines up to the last written one.
  Lines Run(const std::string& program = "DUSKZIP.EXE") {
    RunProgram(AsText(program), TextOf(""));
    Lines rows = ScreenRows(ScriptedScreen());
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  TempTree source;  // what the archive is made of
};

TEST_F(SelfUnpackingArchiveTest, UnpacksEveryFileByteForByteWithOffsetsAdjustedOrNot) {
  const std::string data(200000, 'x');
  std::string random;
  for (int i = 0; i < 100000; ++i) random.push_back(static_cast<char>(rand() % 256));
  source.MakeDirectory("DATA/EMPTYDIR");
  source.WriteFile("DUSKFANG.EXE", "the module");
  source.WriteFile("Readme.txt", "Read me\r\n");
  source.WriteFile("DATA/LONG.DAT", data);
  source.WriteFile("DATA/NOISE.BIN", random);
  source.WriteFile("EMPTY.TXT", "");
  for (bool adjust : {true, false}) {
    for (const char* options : {"", "-0"}) {
      SCOPED_TRACE(std::string(adjust ? "adjusted " : "unadjusted ") + options);
      TempTree fresh;
      MakeSelfUnpackingArchive(source.root, fresh.Path("DUSKZIP.EXE"), adjust, options);
      MapDriveForTest('E', fresh.root.c_str());
      ASSERT_EQ(ChangeDirectory(TextOf("E:")), 0);
      ClearScreen();
      Lines lines = Run();
      std::set<std::string> shown(lines.begin(), lines.end());
      EXPECT_EQ(lines.size(), 5u);
      EXPECT_EQ(shown, (std::set<std::string>{"  Unpacking DUSKFANG.EXE", "  Unpacking Readme.txt",
                                              "  Unpacking DATA\\LONG.DAT", "  Unpacking DATA\\NOISE.BIN",
                                              "  Unpacking EMPTY.TXT"}));
      EXPECT_EQ(fresh.ReadFile("DUSKFANG.EXE"), "the module");
      // A new name is made as DOS stores it, in upper case.
      EXPECT_EQ(fresh.ReadFile("README.TXT"), "Read me\r\n");
      EXPECT_EQ(fresh.ReadFile("DATA/LONG.DAT"), data);
      EXPECT_EQ(fresh.ReadFile("DATA/NOISE.BIN"), random);
      EXPECT_EQ(fresh.ReadFile("EMPTY.TXT"), "");
      EXPECT_EQ(NamesIn(fresh.Path("DATA")),
                (std::set<std::string>{"EMPTYDIR", "LONG.DAT", "NOISE.BIN"}));
      ASSERT_EQ(ChangeDirectory(TextOf("D:")), 0);
    }
  }
}

}  // namespace
