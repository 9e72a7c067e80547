// Menu choice 3: takes the module entry out of the parent directory's host module list.
#pragma once

void Uninstall();
