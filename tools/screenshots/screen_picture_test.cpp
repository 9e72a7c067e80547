// The pictures show the real screen: each cell's text in its PC colour at its place, blanks
// black, the cursor where the program left it.
#include "screenshots/screen_picture.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "e2e/host_tree.h"

namespace {

// cairo and fontconfig keep their font caches for the whole process unless told to let go;
// freed after the last test, so that a leak check sees only what the tests themselves hold.
class FontCaches : public testing::Environment {
 public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

const testing::Environment* const kFontCaches = testing::AddGlobalTestEnvironment(new FontCaches);

enum class Hue { kBlack, kGreen, kCyan, kWhite, kOther };

// A glyph's edge pixels are blends with black, so a pixel is judged by its channels' ratios.
Hue HueOf(uint32_t pixel) {
  const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
  const int strongest = std::max(red, std::max(green, blue));
  if (strongest < 40) return Hue::kBlack;
  const auto on = [&](int channel) { return channel * 4 > strongest * 3; };
  const auto off = [&](int channel) { return channel * 4 < strongest; };
  if (on(red) && on(green) && on(blue)) return Hue::kWhite;
  if (off(red) && on(green) && on(blue)) return Hue::kCyan;
  if (off(red) && on(green) && off(blue)) return Hue::kGreen;
  return Hue::kOther;
}

struct Picture {
  cairo_surface_t* surface;
  explicit Picture(const std::string& path)
      : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface); }
  uint32_t PixelAt(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  }
};

// The hues of the pixels in one character cell (row and column counted from 1).
bool CellHas(const Picture& picture, int row, int column, Hue hue) {
  for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y)
    for (int x = (column - 1) * kCellWidth; x < column * kCellWidth; ++x)
      if (HueOf(picture.PixelAt(x, y)) == hue) return true;
  return false;
}

bool CellIsBlack(const Picture& picture, int row, int column) {
  return !CellHas(picture, row, column, Hue::kGreen) &&
         !CellHas(picture, row, column, Hue::kCyan) &&
         !CellHas(picture, row, column, Hue::kWhite) && !CellHas(picture, row, column, Hue::kOther);
}

class MenuPicture : public testing::Test {
 protected:
  void SetUp() override {
    const std::string host = MakeHostDirectory(tree, true);
    StartInstaller(terminal, host);
    ASSERT_TRUE(WaitUntil(terminal, [&] { return RowWith(terminal, "Get Outta' Here...") != 0; }));
    path = tree.root + "/menu.png";
    ASSERT_TRUE(WriteScreenPicture(terminal, path));
  }
  TempTree tree;
  Terminal terminal;
  std::string path;
};

TEST_F(MenuPicture, HasTheScreensSize) {
  Picture picture(path);
  ASSERT_EQ(cairo_surface_status(picture.surface), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(picture.surface), kScreenColumns * kCellWidth);
  EXPECT_EQ(cairo_image_surface_get_height(picture.surface), kScreenRows * kCellHeight);
}

TEST_F(MenuPicture, ShowsEachTextInItsColourAtItsPlace) {
  Picture picture(path);
  ASSERT_EQ(cairo_surface_status(picture.surface), CAIRO_STATUS_SUCCESS);
  struct Expected {
    int row, column;
    Hue hue;
  };
  const Expected cells[] = {
      {1, 30, Hue::kGreen},  // "D" of the title
      {1, 51, Hue::kGreen},  // its last "L"
      {2, 52, Hue::kGreen},  // the last dash of the rule
      {6, 29, Hue::kWhite},  // "1"
      {6, 32, Hue::kCyan},   // "New Installation"
      {7, 29, Hue::kWhite},  // "3"
      {7, 32, Hue::kCyan},   // "Uninstall"
      {9, 29, Hue::kGreen},  // "Q"
      {9, 49, Hue::kCyan},   // the last full stop of "Get Outta' Here..."
  };
  for (const Expected& cell : cells)
    EXPECT_TRUE(CellHas(picture, cell.row, cell.column, cell.hue))
        << "row " << cell.row << ", column " << cell.column;
}

TEST_F(MenuPicture, LeavesBlankCellsBlackAndMarksTheCursor) {
  Picture picture(path);
  ASSERT_EQ(cairo_surface_status(picture.surface), CAIRO_STATUS_SUCCESS);
  for (int column = 1; column <= kScreenColumns; ++column)
    EXPECT_TRUE(CellIsBlack(picture, 4, column)) << "row 4, column " << column;
  EXPECT_TRUE(CellIsBlack(picture, 1, 29));
  EXPECT_TRUE(CellIsBlack(picture, 1, 52));
  EXPECT_FALSE(CellIsBlack(picture, 9, 50)) << "no cursor after \"Get Outta' Here...\"";
  EXPECT_TRUE(CellIsBlack(picture, 9, 51));
}

}  // namespace
