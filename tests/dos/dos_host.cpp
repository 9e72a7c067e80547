/*
 * Prepares the tree and key script a scenario passes to RunInstaller, then checks the outcome's
 * menu screen with non-fatal expectations, so one run reports all mismatches.
 */
#include "dos/dos_host.h"

#include <gtest/gtest.h>

namespace {

constexpr int kGreen = 0x02;
constexpr int kCyan = 0x03;
constexpr int kBrightWhite = 0x0F;

}  // namespace

std::string Fixture(const std::string& name) {
  // E2E_FIXTURES must be a string literal, since it is joined to "/" at compile time.
  return FileBytes(std::string(E2E_FIXTURES "/") + name);
}

void DeliverHost(const DosTree& tree, bool withHostList) {
  DeliverInstaller(tree, "LORD");
  if (withHostList) PutFile(OnDriveC(tree, "LORD/3RDPARTY.DAT"), Fixture("host/3RDPARTY.DAT"));
}

std::string InstallationKeys(const std::string& hostAnswer) {
  // The menu takes "1" without Enter; each answer ends with one. Callers append the keys for the
  // pauses.
  return Typed("1" + hostAnswer + "\rAda Quill\rThe Lantern Board\rBo Rook\r");
}

void ExpectTheMenuScreen(const DosOutcome& run, int background) {
  EXPECT_EQ(ScreenRow(run, 1), std::string(29, ' ') + "DUSKFANG v1.01 INSTALL");
  EXPECT_EQ(ScreenRow(run, 2), std::string(29, ' ') + "-----------------------");
  EXPECT_EQ(ScreenRow(run, 6), std::string(28, ' ') + "1. New Installation");
  EXPECT_EQ(ScreenRow(run, 7), std::string(28, ' ') + "3. Uninstall");
  EXPECT_EQ(ScreenRow(run, 9), std::string(28, ' ') + "Q. Get Outta' Here...");
  struct Cell {
    int row, column, attribute;
  } cells[] = {{1, 1, kCyan},  {1, 30, kGreen},       {2, 30, kGreen}, {6, 29, kBrightWhite},
               {6, 32, kCyan}, {7, 29, kBrightWhite}, {7, 32, kCyan},  {9, 29, kGreen},
               {9, 32, kCyan}, {25, 80, kCyan}};
  // The background fills the high four bits: 1 with cyan gives 0x13.
  for (const Cell& cell : cells)
    EXPECT_EQ(AttributeAt(run, cell.row, cell.column), background << 4 | cell.attribute)
        << "row " << cell.row << " column " << cell.column;
  // Cursor positions count from 0: row 9 is 8, and 28 spaces plus 21 characters give 49.
  EXPECT_EQ(run.cursorRow, 8);
  EXPECT_EQ(run.cursorColumn, 49);
}
