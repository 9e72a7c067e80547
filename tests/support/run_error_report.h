// Reads the report a run error leaves on standard output.
#pragma once

#include <string>

// True for "Runtime error NNN at SSSS:OOOO." CR LF and nothing else: NNN is `code` in three
// digits, SSSS is `segment` (any four hex digits when it is empty), OOOO any four hex digits.
bool IsRunErrorReport(const std::string& output, int code, const std::string& segment = "");
