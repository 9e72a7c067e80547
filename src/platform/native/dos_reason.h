// The words a DOS tool shows for a failed call's code, as the stand-ins report it.
#pragma once

#include <string>

#include "platform/dos_codes.h"

std::string ReasonOf(DosCode code);
