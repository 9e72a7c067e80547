// The host directory C:\LORD of the DOS scenarios, filled from the native end-to-end fixtures.
#pragma once

#include <string>

#include "dos/dos_box.h"

// A file of the native end-to-end fixtures, e.g. "host/3RDPARTY.DAT".
std::string Fixture(const std::string& name);

// C:\LORD as delivered and, when asked, its host list.
void DeliverHost(const DosTree& tree, bool withHostList);

// Choice 1, the host directory, the three answers of the native fixtures.
std::string InstallationKeys(const std::string& hostAnswer);
