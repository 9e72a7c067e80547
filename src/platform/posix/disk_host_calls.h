// Every call the DOS layer makes into the host file system, each giving 0 or the errno. Keeping
// them together gives one place to watch or fail them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

int HostLstat(const std::string& path, struct stat* status);
int HostStat(const std::string& path, struct stat* status);
// True when `path` names a directory, links followed.
bool HostIsDirectory(const std::string& path);
int HostListDirectory(const std::string& path, std::vector<std::string>* names);
int HostChangeDirectory(const std::string& path);
int HostMakeDirectory(const std::string& path);
int HostUnlink(const std::string& path);
// Never replaces an existing `to`.
int HostRenameNoReplace(const std::string& from, const std::string& to);
// Replaces an existing file `to`.
int HostRenameReplacing(const std::string& from, const std::string& to);
int HostSyncDirectory(const std::string& path);

int HostOpen(const std::string& path, int flags, int* fd);
// Reads up to `count` bytes; *got is 0 at the end of the file.
int HostRead(int fd, void* into, size_t count, size_t* got);
// Writes until all is written or the host refuses; *written tells how much went.
int HostWrite(int fd, const void* bytes, size_t count, size_t* written);
int HostSync(int fd);
// Starts writing out what the file holds in memory, without waiting; HostSync still makes it
// durable, it then only waits less.
void HostStartWriteback(int fd);
int HostClose(int fd);
