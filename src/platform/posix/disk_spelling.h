// DOS names are code page 437 bytes, host names UTF-8: the one conversion between them, made at
// the boundary of the layer. Bytes below 80h are the same in both.
#pragma once

#include <string>

std::string HostSpellingOf(const std::string& dosName);

// False when the host name has no code page 437 form: not UTF-8, or a character the code page
// lacks. Such a name matches no DOS name.
bool DosSpellingOf(const std::string& hostName, std::string* dosName);
