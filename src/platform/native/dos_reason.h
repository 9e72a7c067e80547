// The words a DOS tool shows for a failed call's code, as the stand-ins report it: words for
// every code, a code the layer does not give read as the general failure.
#pragma once

#include <string>

#include "platform/dos_codes.h"

std::string ReasonOf(DosCode code);
