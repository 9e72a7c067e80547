// Starting a program through the Windows API, seen without <windows.h>.
#pragma once

#include <string>

// Starts exactly the file `path` (full, code page 437; no search, no default extension) with
// `commandLine` behind its quoted name, the same environment, handles and current directory,
// and waits for it to end. False when it could not be started.
bool HostStartAndWait(const std::string& path, const std::string& commandLine);
