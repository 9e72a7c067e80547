// duskinst.exe as Windows sees it before it runs: the oldest system it claims in its header, its
// version information and its application manifest.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const wchar_t* const kProgram = L"" DUSKINST_EXE;

std::wstring VersionString(const std::vector<char>& information, const wchar_t* name) {
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(information.data(), key.c_str(), &value, &length) || length == 0) return L"";
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

// Windows 7 is 6.1: the header's system and subsystem versions say so.
TEST(Executable, ClaimsWindows7AsItsOldestSystem) {
  std::ifstream file(DUSKINST_EXE, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(file), {});
  ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  ASSERT_LT(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64), bytes.size());
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
  EXPECT_EQ(nt->OptionalHeader.MajorOperatingSystemVersion, 6);
  EXPECT_EQ(nt->OptionalHeader.MinorOperatingSystemVersion, 1);
  EXPECT_EQ(nt->OptionalHeader.MajorSubsystemVersion, 6);
  EXPECT_EQ(nt->OptionalHeader.MinorSubsystemVersion, 1);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

TEST(Executable, CarriesTheProgramsVersion) {
  const DWORD size = GetFileVersionInfoSizeW(kProgram, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> information(size);
  ASSERT_TRUE(GetFileVersionInfoW(kProgram, 0, size, information.data()));
  const std::wstring version = L"" DUSKINST_VERSION;
  EXPECT_EQ(VersionString(information, L"FileVersion"), version);
  EXPECT_EQ(VersionString(information, L"ProductVersion"), version);
  EXPECT_EQ(VersionString(information, L"OriginalFilename"), L"duskinst.exe");
  void* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(information.data(), L"\\", &fixed, &length));
  const auto* numbers = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  const int major = std::stoi(DUSKINST_VERSION);
  const int minor = std::stoi(std::string(DUSKINST_VERSION).substr(2));
  EXPECT_EQ(numbers->dwFileVersionMS, static_cast<DWORD>(major << 16 | minor));
}

// The manifest names the systems it was made for, asks for no elevation (Windows would otherwise
// run a program called an installer as an administrator) and takes long paths.
TEST(Executable, CarriesItsManifest) {
  const HMODULE image = LoadLibraryExW(kProgram, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  const HGLOBAL loaded = LoadResource(image, found);
  const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                             SizeofResource(image, found));
  FreeLibrary(image);
  for (const char* part : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
                           "level=\"asInvoker\"", "<ws2:longPathAware>true</ws2:longPathAware>"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

}  // namespace
