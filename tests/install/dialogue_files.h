// What the dialogue tests share: a prepared host directory, a recording test archive and
// readers of the screen.
#pragma once

#include <string>
#include <vector>

#include "platform/text_screen.h"
#include "support/temp_tree.h"

// Another module's entry, so that every test sees foreign lines pass through.
inline const std::string kOtherModules = "OTHERMOD\\OTHER.EXE /N*\r\n`2Other Module\r\n";
inline const std::string kInstallerBytes = "the installer";

// `host` with 3RDPARTY.DAT holding kOtherModules, DUSKINST.EXE and the test archive DUSKZIP.EXE.
void PrepareHost(const TempTree& tree, const std::string& host);

// What the test archive wrote where it ran: its working directory and its argument count,
// one a line; "" when it never ran there.
std::string ArchiveRecord(const TempTree& tree, const std::string& directory);

// How many rows read `text`.
int Count(const std::vector<std::string>& rows, const std::string& text);
// The foreground colour of one cell.
int Colour(const TextScreen& screen, int row, int column);
