#include "host_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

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

std::string HostFixture::DosPath(const std::string& relative) const {
  std::string path = "C:" + Path(relative);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

HostFixture MakeHost(const std::string& list) {
  std::string pattern = (std::filesystem::temp_directory_path() / "duskfault.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  HostFixture host{pattern};
  std::filesystem::create_directory(host.Path("LORD"));
  WriteWhole(host.Path("LORD/3RDPARTY.DAT"), list);
  WriteWhole(host.Path("LORD/DUSKINST.EXE"), "the installer");
  WriteWhole(host.Path("LORD/DUSKZIP.EXE"), "the archive");
  return host;
}

void RemoveHost(const HostFixture& host) {
  std::error_code ignored;
  std::filesystem::permissions(host.Path("LORD/3RDPARTY.DAT"), std::filesystem::perms::owner_all,
                               ignored);
  std::filesystem::remove_all(host.root, ignored);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

KeyScript InstallationKeys(const std::string& hostAnswer) {
  return Keys(hostAnswer + "\rJo Bloggs\rThe Board\rAnn Other\rxy");
}

std::string ListLoss(const HostFixture& host, const std::string& before, const std::string& after) {
  const std::string list = host.Path("LORD/3RDPARTY.DAT");
  const std::string temporary = host.Path("LORD/3RDPARTY.TMP");
  if (Exists(list)) {
    const std::string held = ReadWhole(list);
    return held == before || held == after ? "" : "3RDPARTY.DAT damaged";
  }
  if (!Exists(temporary)) return "both lists gone";
  return ReadWhole(temporary) == after ? "" : "3RDPARTY.DAT deleted, 3RDPARTY.TMP incomplete";
}

bool IsRunErrorReport(const std::string& output, int code) {
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03d", code);
  const std::regex report(std::string("Runtime error ") + digits +
                          " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  return std::regex_match(output, report);
}
