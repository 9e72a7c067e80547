#include "install/new_installation.h"

void NewInstallation() {}
