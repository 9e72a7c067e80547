// A host directory on the real file system for the fault and crash runs: a LORD directory with
// its list and the two delivered files, rebuilt from scratch before every run.
#pragma once

#include <string>

#include "support/dialogue_run.h"

inline const std::string kEntry = "DUSKFANG\\DUSKFANG.EXE /N* /E\r\n`7DuskFang!!\r\n";

// A list of about `size` bytes: short foreign lines, a few lines longer than the carrying
// text, CR-only and LF-inside lines, and the module entry in the middle.
std::string GeneratedList(size_t size);

struct HostFixture {
  std::string root;  // a fresh temporary directory, removed by RemoveHost
  std::string Path(const std::string& relative) const { return root + "/" + relative; }
  // The same place as a DOS path on drive C:, which is the host's root.
  std::string DosPath(const std::string& relative) const;
};

HostFixture MakeHost(const std::string& list);
void RemoveHost(const HostFixture& host);

std::string ReadWhole(const std::string& path);
void WriteWhole(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// The keys of a whole installation into `hostAnswer`, the pauses included.
KeyScript InstallationKeys(const std::string& hostAnswer);

// What a stopped run left of the list: "" when the list can be had back whole (3RDPARTY.DAT
// as it was or as the finished rewrite made it, or only after its deletion a complete
// 3RDPARTY.TMP), otherwise what is wrong.
std::string ListLoss(const HostFixture& host, const std::string& before, const std::string& after);

// True for "Runtime error NNN at XXXX:XXXX." CR LF with this code and nothing else.
bool IsRunErrorReport(const std::string& output, int code);
