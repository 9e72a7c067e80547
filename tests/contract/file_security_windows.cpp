// The contract tests' file security on Windows: the owner, group and access list. Wine keeps an
// access list only as far as the Unix mode holds it, so the one given denies others everything
// and leaves the running user full access: not the access list a new file inherits.
#include "windows/unit/file_security_windows.h"

#include <string>

#include "contract/file_security.h"

std::string SecurityOf(const std::string& path) {
  return SecurityText(path);
}

bool GiveUnusualSecurity(const std::string& path) {
  return SetAccessList(path, "D:P(A;;FA;;;SY)(A;;FA;;;" + UserSidText() + ")");
}
