// Renders the emulated 80x25 screen, cell by cell in its colours, to a PNG image.
#pragma once

#include <string>

#include "e2e/terminal_harness.h"

// Pixel size of one character cell in the pictures.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;

// The screen as it stands now, with the cursor as a PC underline; false if the PNG cannot be
// written.
bool WriteScreenPicture(const Terminal& terminal, const std::string& path);
