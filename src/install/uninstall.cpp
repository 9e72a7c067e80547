#include "install/uninstall.h"

void Uninstall() {}
