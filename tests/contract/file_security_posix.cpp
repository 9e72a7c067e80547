// The contract tests' file security on POSIX: owner, group and permission bits. As root the file
// goes to another account and group; as any other user only its mode is unusual.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "contract/file_security.h"

std::string SecurityOf(const std::string& path) {
  struct stat status = {};
  if (lstat(path.c_str(), &status) != 0) return "";
  return std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid) + " mode " +
         std::to_string(status.st_mode & 07777);
}

bool GiveUnusualSecurity(const std::string& path) {
  constexpr uid_t kOtherAccount = 1234;
  constexpr gid_t kOtherGroup = 2345;
  if (geteuid() == 0 && chown(path.c_str(), kOtherAccount, kOtherGroup) != 0) return false;
  return chmod(path.c_str(), 0604) == 0;
}
