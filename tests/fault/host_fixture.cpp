/*
 * Builds the same list and host tree for each run of a given size, chooses where a job starts, and
 * afterwards compares what is left of the list, byte for byte, with its old and new contents.
 */
#include "host_fixture.h"

#include "support/installation.h"

std::string GeneratedList(size_t size) {
  std::string list;
  bool entryWritten = false;
  for (unsigned line = 0; list.size() < size; ++line) {
    if (!entryWritten && list.size() >= size / 2) {
      list += kEntry;
      entryWritten = true;
    }
    if (line % 97 == 13) {
      list += "LONG" + std::string(300 + line % 50, static_cast<char>('a' + line % 26)) + "\r\n";
    } else if (line % 31 == 7) {
      list += "CR only " + std::to_string(line) + "\r";
    } else if (line % 37 == 5) {
      list += "LF\ninside " + std::to_string(line) + "\r\n";
    } else {
      list += "MOD" + std::to_string(line) + "\\RUN.EXE /N*\r\n";
    }
  }
  if (!entryWritten) list += kEntry;
  return list;
}

TempTree MakeHost(const std::string& list) {
  TempTree host;
  host.MakeDirectory("LORD");
  host.WriteFile("LORD/3RDPARTY.DAT", list);
  host.WriteFile("LORD/DUSKINST.EXE", "the installer");
  host.WriteFile("LORD/DUSKZIP.EXE", "the archive");
  return host;
}

JobStart StartOf(const TempTree& host, bool fromModuleDirectory) {
  if (!fromModuleDirectory) return {host.root, InstallationKeys(host.DosPath("LORD"))};
  host.MakeDirectory("LORD/DUSKFANG");
  return {host.Path("LORD/DUSKFANG"), Keys("x")};
}

std::string ListLoss(const TempTree& host, const std::string& before, const std::string& after) {
  if (host.Exists("LORD/3RDPARTY.DAT")) {
    // While this name exists, a partial 3RDPARTY.TMP beside it is no loss.
    const std::string held = host.ReadFile("LORD/3RDPARTY.DAT");
    return held == before || held == after ? "" : "3RDPARTY.DAT damaged";
  }
  if (!host.Exists("LORD/3RDPARTY.TMP")) return "both lists gone";
  return host.ReadFile("LORD/3RDPARTY.TMP") == after
             ? ""
             : "3RDPARTY.DAT deleted, 3RDPARTY.TMP incomplete";
}
