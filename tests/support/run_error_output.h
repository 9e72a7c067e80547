// Reads the report a run error leaves on standard output.
#pragma once

#include <string>

// True for "Runtime error NNN at FFFF:CCCC." CR LF and nothing else: NNN is `code` in three
// digits, FFFF:CCCC is `location` (any four hex digits each when it is empty).
bool IsRunErrorReport(const std::string& output, int code, const std::string& location = "");
