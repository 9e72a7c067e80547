// What the DOS scenarios share: the host directory C:\LORD, filled from the native end-to-end
// fixtures, and the menu's screen.
#pragma once

#include <string>

#include "dos/dos_box.h"

// A file of the native end-to-end fixtures, e.g. "host/3RDPARTY.DAT".
std::string Fixture(const std::string& name);

// C:\LORD as delivered and, when asked, its host list.
void DeliverHost(const DosTree& tree, bool withHostList);

// Choice 1, the host directory, the three answers of the native fixtures.
std::string InstallationKeys(const std::string& hostAnswer);

// The screen the menu leaves while it waits for its key: its texts and colours at their cells, on
// the background `background`, the cursor behind "Get Outta' Here...".
void ExpectTheMenuScreen(const DosOutcome& run, int background = 0);
