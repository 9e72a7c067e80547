/*
 * Paints a terminal's text grid onto an in-memory cairo image and saves it as a PNG.
 * WriteScreenPicture blackens the image and selects the font, then passes one cairo context to
 * DrawCells and DrawCursor, which turn 1-based rows and columns into pixel offsets. The font must
 * be set before DrawCells, which measures it to place the text.
 */
#include "screenshots/screen_picture.h"

#include <cairo.h>

namespace {

struct Rgb {
  double red, green, blue;
};

// The PC text palette in ANSI index order, as libvterm reports SGR colours.
constexpr Rgb kPalette[16] = {
    {0.00, 0.00, 0.00}, {0.67, 0.00, 0.00}, {0.00, 0.67, 0.00}, {0.67, 0.33, 0.00},
    {0.00, 0.00, 0.67}, {0.67, 0.00, 0.67}, {0.00, 0.67, 0.67}, {0.67, 0.67, 0.67},
    {0.33, 0.33, 0.33}, {1.00, 0.33, 0.33}, {0.33, 1.00, 0.33}, {1.00, 1.00, 0.33},
    {0.33, 0.33, 1.00}, {1.00, 0.33, 1.00}, {0.33, 1.00, 1.00}, {1.00, 1.00, 1.00},
};
constexpr int kDefaultForeground = 7;  // light grey, as a PC text screen starts

// A colour outside 0 to 15, such as a negative one, falls back to light grey, so the palette is
// not indexed out of bounds.
Rgb ForegroundOf(const ScreenCell& cell) {
  if (cell.foreground >= 0 && cell.foreground < 16) return kPalette[cell.foreground];
  return kPalette[kDefaultForeground];
}

void SetColour(cairo_t* cr, Rgb colour) {
  cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
}

// One character in UTF-8, as cairo's text call takes it.
std::string Utf8Of(char32_t c) {
  std::string text;
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes carry 4, 6 and 6 bits: U+2500 becomes E2 94 80.
    text += static_cast<char>(0xE0 | ((c >> 12) & 0x0F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

void DrawCells(cairo_t* cr, const Terminal& terminal) {
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  // cairo places text by its baseline, so this centres the font's height in the cell and then
  // moves down by the ascent.
  const double baseline = (kCellHeight - font.height) / 2 + font.ascent;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const ScreenCell cell = CellAt(terminal, row, column);
      if (cell.character == U' ') continue;
      SetColour(cr, ForegroundOf(cell));
      cairo_move_to(cr, (column - 1) * kCellWidth, (row - 1) * kCellHeight + baseline);
      cairo_show_text(cr, Utf8Of(cell.character).c_str());
    }
  }
}

// The PC cursor: two scan lines at the bottom of its cell, in the colour of that cell's text.
void DrawCursor(cairo_t* cr, const Terminal& terminal) {
  if (!terminal.cursorVisible) return;
  const ScreenPosition at = CursorPosition(terminal);
  // A cursor outside the grid is skipped before its cell is looked up.
  if (at.row < 1 || at.row > kScreenRows || at.column < 1 || at.column > kScreenColumns) return;
  SetColour(cr, ForegroundOf(CellAt(terminal, at.row, at.column)));
  // For row 1 this fills pixel rows 16 and 17 of the cell's 0 to 19.
  cairo_rectangle(cr, (at.column - 1) * kCellWidth, at.row * kCellHeight - 4, kCellWidth, 2);
  cairo_fill(cr);
}

}  // namespace

bool WriteScreenPicture(const Terminal& terminal, const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, kScreenColumns * kCellWidth, kScreenRows * kCellHeight);
  cairo_t* cr = cairo_create(surface);
  SetColour(cr, kPalette[0]);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 16.0);
  DrawCells(cr, terminal);
  DrawCursor(cr, terminal);
  cairo_destroy(cr);
  // cairo reports a failed surface through its status, not a null pointer, so a failed creation
  // also ends up as false here.
  const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}
