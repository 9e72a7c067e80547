// Owners and access lists read and set through the Windows API, for the tests.
#include "file_security_windows.h"

#include <windows.h>
// After <windows.h>.
#include <aclapi.h>
#include <sddl.h>

namespace {

// The audit list is left out, since reading it takes a privilege beyond READ_CONTROL.
constexpr SECURITY_INFORMATION kOwnerGroupAccess =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// Widens byte by byte with no code page conversion, so paths and texts must be ASCII.
std::wstring Wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// Keeps the low byte of each character, enough for SDDL and SIDs, which are ASCII.
std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; *text != 0; ++text) narrow += static_cast<char>(*text);
  return narrow;
}

// Backup semantics let a directory be opened, and the reparse flag makes a link answer for itself,
// not its target. A failure at any step gives "".
std::string Text(const std::string& path, SECURITY_INFORMATION parts) {
  const HANDLE entry = CreateFileW(
      Wide(path).c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return "";
  PSECURITY_DESCRIPTOR security = nullptr;
  const DWORD error =
      GetSecurityInfo(entry, SE_FILE_OBJECT, parts, nullptr, nullptr, nullptr, nullptr, &security);
  // GetSecurityInfo allocated its own copy of the descriptor, so the handle can go first;
  // LocalFree releases the copy.
  CloseHandle(entry);
  if (error != ERROR_SUCCESS) return "";
  LPWSTR text = nullptr;
  std::string result;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(security, SDDL_REVISION_1, parts, &text,
                                                           nullptr)) {
    result = Narrow(text);
    LocalFree(text);
  }
  LocalFree(security);
  return result;
}

}  // namespace

std::string SecurityText(const std::string& path) {
  return Text(path, kOwnerGroupAccess);
}

std::string AccessListText(const std::string& path) {
  return Text(path, DACL_SECURITY_INFORMATION);
}

// "O:BA" becomes "BA": SDDL writes well-known accounts as two letters and others as "S-1-...". A
// failed read stays "".
std::string OwnerText(const std::string& path) {
  const std::string owner = Text(path, OWNER_SECURITY_INFORMATION);
  return owner.rfind("O:", 0) == 0 ? owner.substr(2) : owner;
}

// Unlike the readers, this follows a link and changes its target.
bool SetAccessList(const std::string& path, const std::string& text) {
  PSECURITY_DESCRIPTOR security = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(Wide(text).c_str(), SDDL_REVISION_1,
                                                            &security, nullptr))
    return false;
  const HANDLE entry =
      CreateFileW(Wide(path).c_str(), READ_CONTROL | WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // Sets the list on this entry alone; nothing is propagated to a directory's children.
  const bool set = entry != INVALID_HANDLE_VALUE &&
                   SetKernelObjectSecurity(entry, DACL_SECURITY_INFORMATION, security);
  if (entry != INVALID_HANDLE_VALUE) CloseHandle(entry);
  LocalFree(security);
  return set;
}

std::string UserSidText() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "";
  // The SID lies behind the TOKEN_USER in the same buffer. A SID takes at most 68 bytes, so 256
  // suffice.
  alignas(TOKEN_USER) char buffer[256];
  DWORD length = 0;
  std::string result;
  LPWSTR text = nullptr;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
    result = Narrow(text);
    LocalFree(text);
  }
  CloseHandle(token);
  return result;
}

bool GiveToAnotherAccount(const std::string& path) {
  using UnixNameOf = char* (*)(const wchar_t*);
  // Only wine's kernel32 exports this function; on Windows the lookup gives null and the caller
  // gets false.
  const auto unixNameOf = reinterpret_cast<UnixNameOf>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixNameOf == nullptr) return false;
  char* unixName = unixNameOf(Wide(path).c_str());
  if (unixName == nullptr) return false;
  std::wstring command = L"chown nobody \"" + Wide(unixName) + L"\"";
  // Wine allocates the name on the process heap, so it is freed there, after the command has
  // copied it.
  HeapFree(GetProcessHeap(), 0, unixName);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(L"Z:\\usr\\bin\\chown", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return false;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // Wine neither waits for a host program nor passes its status on: the owner it shows tells.
  for (int tries = 0; tries < 500; ++tries) {
    // "AN" is SDDL's short form of ANONYMOUS LOGON.
    if (OwnerText(path) == "AN") return true;
    Sleep(10);
  }
  return false;
}

std::string BesideThisProgram(const std::string& name) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut short.
  if (length == 0 || length == MAX_PATH) return "";
  const std::string self = Narrow(path);
  // "C:\t\a.exe" keeps "C:\t\", the backslash included, before the name is added.
  return self.substr(0, self.rfind('\\') + 1) + name;
}
