// Every call the DOS layer makes into the host file system, each giving kNone or the host's error.
// Keeping them together gives one place to watch or fail them. Names are single host names relative
// to a held directory descriptor; no call follows a symbolic link in the last name.
#pragma once

#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/posix/disk_errors.h"

// The directory `name` in `directory`, held open (also "." and "..").
HostError HostOpenDirectory(int directory, const std::string& name, int* fd);
HostError HostOpenDirectory(const char* path, int* fd);
// The entry `name` itself, held but not opened: a link stays the link, a FIFO is not waited on.
HostError HostHoldEntry(int directory, const std::string& name, int* fd);
// The target of the link held by HostHoldEntry.
HostError HostReadLink(int link, std::string* target);
HostError HostStatAt(int directory, const std::string& name, struct stat* status);
HostError HostStat(int fd, struct stat* status);
// The type of the file system that holds the open file or directory, as statfs names it.
HostError HostFileSystemType(int fd, long* type);
// True when both descriptors hold the same file or directory.
bool HostSameFile(int first, int second);
// True when both statuses are of the same file or directory, by device and inode.
bool SameFile(const struct stat& a, const struct stat& b);
// The names in the held directory, "." and ".." among them.
HostError HostListDirectory(int directory, std::vector<std::string>* names);
HostError HostChangeDirectory(int directory);
// Never group- or other-writable, whatever the umask.
HostError HostMakeDirectory(int directory, const std::string& name);
HostError HostUnlink(int directory, const std::string& name);
// Never replaces an existing `to`; on a file system with neither the kernel's no-replace rename
// nor hard links, `to` is looked at right before a plain rename.
HostError HostRenameNoReplace(int fromDirectory, const std::string& from, int toDirectory,
                              const std::string& to);
// Replaces an existing file `to`.
HostError HostRenameReplacing(int fromDirectory, const std::string& from, int toDirectory,
                              const std::string& to);

// Opens without waiting for a FIFO's other end (O_NONBLOCK, which a regular file ignores).
HostError HostOpen(int directory, const std::string& name, int flags, int* fd);
// A new file `name`, write-only and owner-only; an existing name fails (kExists).
HostError HostCreateFresh(int directory, const std::string& name, int* fd);
// The process's umask.
mode_t HostCreationMask();
// Gives the file this owner, group (-1: unchanged) and permission bits, as far as the process may.
void HostTakeOwnership(int fd, uid_t owner, gid_t group, mode_t mode);
// Reads up to `count` bytes; *got is 0 at the end of the file.
HostError HostRead(int fd, void* into, size_t count, size_t* got);
// The next read starts `offset` bytes into the file.
HostError HostSeek(int fd, off_t offset);
// Writes until all is written or the host refuses; *written tells how much went.
HostError HostWrite(int fd, const void* bytes, size_t count, size_t* written);
HostError HostSync(int fd);
// Sets the file's last access and last write to `when`.
HostError HostSetTimes(int fd, time_t when);
// A sync run beside the caller, so that several files' syncs share the disk's waits: started,
// then finished, which waits for it and leaves what the sync gave in `error`.
struct HostSyncJob {
  int fd;
  HostError error;
  bool threaded;  // false: no thread could be started, and the sync ran in the caller
  pthread_t thread;
};
void StartHostSync(int fd, HostSyncJob* job);
void FinishHostSync(HostSyncJob* job);
// Starts writing out what the file holds in memory, without waiting; HostSync still makes it
// durable, it then only waits less.
void HostStartWriteback(int fd);
HostError HostClose(int fd);
