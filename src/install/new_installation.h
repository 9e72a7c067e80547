// Menu choice 1: the whole new installation.
#pragma once

void NewInstallation();
