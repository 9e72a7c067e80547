// DOS path text taken apart and "." and ".." applied, without the host.
#include "platform/posix/disk_paths.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/dos_code_output.h"

namespace {

using Names = std::vector<std::string>;

// The length travels beside the pointer, so a NUL byte inside the string still counts; the cast
// keeps 16 bits, so 65537 bytes would pass as 1.
Text AsText(const std::string& bytes) {
  return Text{bytes.data(), static_cast<uint16_t>(bytes.size())};
}

TEST(DosPathsTest, SplitsDriveRootAndNames) {
  struct Case {
    std::string path;
    char drive;
    bool fromRoot;
    Names names;
  } cases[] = {
      {"", 0, false, {}},
      {"d:", 'D', false, {}},
      {"C:\\BBS\\LORD", 'C', true, {"BBS", "LORD"}},
      {"c:bbs/lord/", 'C', false, {"bbs", "lord"}},
      {"\\\\A//B\\", 0, true, {"A", "B"}},
      {"..\\.\\x.y", 0, false, {"..", ".", "x.y"}},
      {"1:\\", '1', true, {}},
      {"A:B:C", 'A', false, {"B:C"}},
  };
  for (const Case& c : cases) {
    DosPathParts parts;
    ASSERT_EQ(SplitDosPath(AsText(c.path), &parts), kSuccess) << c.path;
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.fromRoot, c.fromRoot) << c.path;
    EXPECT_EQ(parts.names, c.names) << c.path;
  }
}

TEST(DosPathsTest, NulByteIsNoName) {
  DosPathParts parts;
  EXPECT_EQ(SplitDosPath(AsText(std::string("A\0B", 3)), &parts), kPathNotFound);
}

// A ".." first cancels the name before it and counts as a climb when none is left: X, "..", "..",
// Y gives one climb, then Y.
TEST(DosPathsTest, DotsClimbThenNamesGoDown) {
  struct Case {
    Names names;
    size_t ups;
    Names down;
  } cases[] = {
      {{"..", "C"}, 1, {"C"}},
      {{".", ".", "B", "."}, 0, {"B"}},
      {{"..", ".."}, 2, {}},
      {{"X", "..", "..", "Y"}, 1, {"Y"}},
      {{"...", "X"}, 0, {"...", "X"}},
      {{"A", "B", "..", "..", ".."}, 1, {}},
      {{"A", "..", "B", "C", ".."}, 0, {"B"}},
  };
  for (const Case& c : cases) {
    // Both outputs start with wrong values, so a result of 0 or an empty list shows they were
    // overwritten.
    size_t ups = 99;
    Names down{"stale"};
    ReduceDosNames(c.names, &ups, &down);
    EXPECT_EQ(ups, c.ups);
    EXPECT_EQ(down, c.down);
  }
}

// Whatever the text, what is left to go down holds no dot name, empty name or separator.
TEST(DosPathsTest, NoDotNameReachesTheHost) {
  std::mt19937 random(20240601);
  const char alphabet[] = {'.', '.', '\\', '/', ':', 'a', 'C'};
  for (int round = 0; round < 20000; ++round) {
    std::string path;
    for (int length = random() % 12; length > 0; --length) path += alphabet[random() % 7];
    DosPathParts parts;
    ASSERT_EQ(SplitDosPath(AsText(path), &parts), kSuccess);
    size_t ups = 0;
    Names down;
    ReduceDosNames(parts.names, &ups, &down);
    for (const std::string& name : down) {
      EXPECT_NE(name, "..") << path;
      EXPECT_NE(name, ".") << path;
      EXPECT_FALSE(name.empty()) << path;
      EXPECT_EQ(name.find_first_of("\\/"), std::string::npos) << path;
    }
  }
}

// Letters as DOS upper-cases them in names: a to z, and the code page 437 letters whose capital
// the code page holds; no other byte, and no letter without its capital there (â, á).
TEST(DosPathsTest, NamesCompareIgnoringCaseOfLettersOnly) {
  EXPECT_TRUE(DosNamesEqual("DuskFang.Cfg", "DUSKFANG.CFG"));
  EXPECT_FALSE(DosNamesEqual("DUSKFANG", "DUSKFANG "));
  EXPECT_TRUE(DosNamesEqual("L\x94rd", "L\x99RD"));  // ö Ö
  EXPECT_TRUE(DosNamesEqual("\x81\x82\x84\x86\x87\x91\xa4", "\x9a\x90\x8e\x8f\x80\x92\xa5"));
  EXPECT_FALSE(DosNamesEqual("\x83", "A"));  // â
  EXPECT_FALSE(DosNamesEqual("\x9a", "\x81\x81"));
  EXPECT_EQ(DosMatchingKey("3rdparty.tmp\x82\x83\xa0"), "3RDPARTY.TMP\x90\x83\xa0");
  EXPECT_EQ(DosUpperCase("3rdparty.tmp\x82"), "3RDPARTY.TMP\x82");  // new names: a to z only
}

}  // namespace
