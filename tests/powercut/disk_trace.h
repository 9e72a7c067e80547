// The disk calls of a traced run, read from strace's output (-f -y -o): each call that creates,
// names, removes, writes or syncs, with its descriptors' paths as strace showed them.
#pragma once

#include <string>
#include <vector>

enum class DiskCallKind {
  kOpen,  // `path` opened; `creates` with O_CREAT, `exclusive` with O_EXCL
  kMakeDirectory,
  kUnlink,
  kRename,    // `path` to `target`; `replaces` unless RENAME_NOREPLACE; `exchanges`
  kLink,      // `path` gets the second name `target`
  kWrite,     // to descriptor `fd`
  kTruncate,  // descriptor `fd` (ftruncate)
  kSync,      // descriptor `fd` (fsync, fdatasync)
  kClose,
  kOwnership,  // fchmod, fchown: a change of the file's own record
};

struct DiskCall {
  DiskCallKind kind = DiskCallKind::kClose;
  int pid = 0;
  int fd = -1;  // the descriptor used, or the one an open gave
  std::string path;
  std::string target;
  bool creates = false;
  bool exclusive = false;
  bool truncates = false;
  bool replaces = true;
  bool exchanges = false;
  std::string line;  // as strace wrote it, for the reports
};

// The successful calls of `traceFile` in the order they returned; an fsync that another thread
// finished later counts where it returned. Calls on paths outside `root` are left out, except the
// descriptor calls, which the caller matches to the opens it kept.
std::vector<DiskCall> ReadDiskTrace(const std::string& traceFile, const std::string& root);

// The strace command line that records what ReadDiskTrace reads, into `traceFile`.
std::vector<std::string> DiskTraceCommand(const std::string& traceFile);

// True for calls that change what is on the disk (the cut points of a power cut).
bool ChangesDisk(const DiskCall& call);
// True for calls that name their file by a path (opens, new directories, deletes, renames,
// links); the others name it by a descriptor.
bool NamesByPath(const DiskCall& call);

// `path` is `root` or lies below it.
bool Within(const std::string& path, const std::string& root);
