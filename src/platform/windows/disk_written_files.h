// The files the disk role is writing (disk.cpp), each beside its name until its close: known by
// their names meanwhile, and put in place or removed when the program ends with them open.
#pragma once

#include <string>

// True while a file of the full path `path` is open to be written, before it has its name.
bool IsBeingWritten(const std::string& path);
// At the program's end, the files still open to be written: each is flushed and put in place,
// but one that met a full disk is removed, so a run stopped by a full disk leaves no temporary
// filling it.
void EndUnclosed();
