// Owners and access lists of the file system through the Windows API.
#include "platform/windows/disk_security_host.h"

#include <windows.h>
// After <windows.h>.
#include <aclapi.h>
#include <sddl.h>

namespace {

constexpr SECURITY_INFORMATION kOwnerGroupAccess =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// The rights over a directory that let an account put, take away or rename its entries, or
// give itself those rights.
constexpr ACCESS_MASK kWritesEntries = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                       WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The system's all-powerful accounts (root's equivalents): SYSTEM, Administrators and
// TrustedInstaller, which owns the system's own files.
constexpr const char* kSystemAccounts[] = {
    "S-1-5-18", "S-1-5-32-544", "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"};
// Entries of an access list that stand for the owner: CREATOR OWNER, OWNER RIGHTS.
constexpr const char* kOwnersStandIns[] = {"S-1-3-0", "S-1-3-4"};

std::string TextOf(PSID sid) {
  LPWSTR wide = nullptr;
  if (!ConvertSidToStringSidW(sid, &wide)) return "";
  std::string text;
  for (const wchar_t* at = wide; *at != 0; ++at) text += static_cast<char>(*at);
  LocalFree(wide);
  return text;
}

template <size_t n>
bool OneOf(const std::string& sid, const char* const (&sids)[n]) {
  for (const char* known : sids)
    if (sid == known) return true;
  return false;
}

const std::string& RunningUser() {
  static const std::string user = [] {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::string();
    alignas(TOKEN_USER) char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD length = 0;
    const BOOL known = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length);
    CloseHandle(token);
    return known ? TextOf(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) : std::string();
  }();
  return user;
}

// An allowing entry of the list that lets an account other than the owner and the system's own
// write entries; the entries only inherited by what is made inside do not count. No list at all
// lets everyone do everything.
bool OthersMayWrite(PACL list, const std::string& owner) {
  if (list == nullptr) return true;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(list, i, &entry)) return true;
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
        (allowed->Header.AceFlags & INHERIT_ONLY_ACE) || !(allowed->Mask & kWritesEntries))
      continue;
    const std::string sid = TextOf(const_cast<DWORD*>(&allowed->SidStart));
    if (sid != owner && !OneOf(sid, kSystemAccounts) && !OneOf(sid, kOwnersStandIns)) return true;
  }
  return false;
}

}  // namespace

SystemError HostEntrySecurityOf(HostHandle handle, EntrySecurity* security) {
  PSID owner = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error = GetSecurityInfo(handle, SE_FILE_OBJECT,
                                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                      &owner, nullptr, &list, nullptr, &descriptor);
  *security = EntrySecurity{};
  // A file system without owners (FAT) keeps no security to read.
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return SystemError::kNone;
  if (error != ERROR_SUCCESS) return SystemErrorOf(error);
  security->hasOwner = owner != nullptr;
  if (security->hasOwner) {
    security->owner = TextOf(owner);
    security->ownerIsTrusted =
        OneOf(security->owner, kSystemAccounts) || security->owner == RunningUser();
    security->othersMayWrite = OthersMayWrite(list, security->owner);
  }
  LocalFree(descriptor);
  return SystemError::kNone;
}

SystemError HostEntrySecurityAt(const std::string& path, EntrySecurity* security) {
  const HANDLE entry =
      CreateFileW(WideOf(path).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return SystemErrorOf(GetLastError());
  BY_HANDLE_FILE_INFORMATION information;
  SystemError error = GetFileInformationByHandle(entry, &information)
                          ? SystemError::kNone
                          : SystemErrorOf(GetLastError());
  if (error == SystemError::kNone) error = HostEntrySecurityOf(entry, security);
  if (error == SystemError::kNone)
    security->link = (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  CloseHandle(entry);
  return error;
}

SystemError HostSecurityOf(HostHandle handle, std::string* security) {
  DWORD needed = 0;
  GetKernelObjectSecurity(handle, kOwnerGroupAccess, nullptr, 0, &needed);
  if (needed == 0) return SystemErrorOf(GetLastError());
  security->assign(needed, '\0');
  return GetKernelObjectSecurity(handle, kOwnerGroupAccess, security->data(), needed, &needed)
             ? SystemError::kNone
             : SystemErrorOf(GetLastError());
}

void HostGiveSecurity(HostHandle handle, const std::string& security) {
  // Who may not give a file away (that takes the privilege to restore files, which this layer
  // leaves switched off) may still give it the group and the access list; a process not even
  // allowed the group, the list.
  const SECURITY_INFORMATION parts[] = {kOwnerGroupAccess,
                                        GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                        DACL_SECURITY_INFORMATION};
  auto* descriptor = const_cast<char*>(security.data());
  for (SECURITY_INFORMATION part : parts)
    if (SetKernelObjectSecurity(handle, part, descriptor)) return;
}
