// A watch on the host calls that make a file's bytes and names durable, for the tests of the
// list rewrite. Once on, every open, write, sync, close, delete and rename of a name below the
// watched directory is written to a log, one line each, and a chosen one can be made to fail or,
// a write, to take only part of its bytes; right behind a chosen delete, the test can act. Linking
// this library puts it in front of the C library's calls of those names (the linker's --wrap); the
// product itself has no hook.
//
// Lines name paths relative to the watched directory:
//   "open LORD/3RDPARTY.DAT"       "sync LORD/3RDPARTY.TMP"     "sync directory LORD"
//   "write LORD/3RDPARTY.TMP" (write or writev)
//   "close LORD/3RDPARTY.TMP"      "delete LORD/3RDPARTY.DAT"
//   "rename LORD/3RDPARTY.TMP to LORD/3RDPARTY.DAT"   "link LORD/A to LORD/B"
// Closing a directory is not logged.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Starts the watch below `directory`, logging to the file `log` (created or emptied). For the
// child of a dialogue run: the watch stays on until the process ends.
void WatchHostCalls(const std::string& directory, const std::string& log);

// The `count`th call (1 is the first) that would log `line` fails with `error` instead, doing
// nothing; it is logged with " fails" behind.
void FailHostCall(const std::string& line, int count, int error);

// The `count`th call that would log the write `line` takes only the first half of its bytes (at
// least one), as a host may when a signal comes or on a network file system; it is logged with
// " short" behind.
void ShortenHostWrite(const std::string& line, int count);

// Once the first delete that logs `line` has been made, `action` runs, as another process
// might act at that very moment.
void AfterHostDelete(const std::string& line, const std::function<void()>& action);

// The lines a watch logged to `log`.
std::vector<std::string> HostCallLines(const std::string& log);
