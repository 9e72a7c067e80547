// Dialogue scenarios (dialogue_run.h) on the Windows build: each runs in a death test's child,
// which runs its test again from the start and the scenario in place of the death statement.
// The child leaves the scenario's standard output and screen reports in files named after the
// test and the scenario's number in it; the parent keeps them and the exit status until the next
// test, so that in a later child the scenarios before return what they returned in the parent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/dialogue_run.h"
#include "support/drive_mapping.h"
#include "support/temp_tree.h"
#include "windows/unit/child_setup.h"
#include "windows/unit/death_test_child.h"
// After backend.h, whose CreateFile and DeleteFile its macros would rename.
#include <windows.h>

namespace fs = std::filesystem;

namespace {

constexpr int kChildSetupFailedStatus = 253;
constexpr UINT kTimeLimitStatus = 0xFFFFFFFF;  // reads as exit status -1

// The parent's files of one test's scenarios, removed when the next test starts or the run ends.
struct SavedScenarios {
  fs::path directory;
  ~SavedScenarios() { Remove(); }
  void Remove() const {
    std::error_code ignored;
    if (!directory.empty() && !InDeathTestChild()) fs::remove_all(directory, ignored);
  }
};

// The files of the running test's scenarios, and the number of the scenario that starts now.
fs::path ScenarioFiles(int* number) {
  static SavedScenarios saved;
  static TestCount scenarios;
  const std::string now = NextInTest(scenarios, number);
  if (*number == 0) {
    saved.Remove();
    saved.directory = fs::temp_directory_path() / ("dusk-dialogue-" + now);
    saved.Remove();
    if (!InDeathTestChild()) fs::create_directories(saved.directory);
  }
  return saved.directory;
}

DWORD WINAPI EndWhenTimeIsUp(void*) {
  Sleep(kDialogueTimeLimitSeconds * 1000);
  TerminateProcess(GetCurrentProcess(), kTimeLimitStatus);
  return 0;
}

[[noreturn]] void RunChild(const std::string& startDirectory, const KeyScript& keys, void (*body)(),
                           const fs::path& output, const fs::path& screen) {
  if (CreateThread(nullptr, 0, EndWhenTimeIsUp, nullptr, 0, nullptr) == nullptr)
    ChildSetupFailed("the time limit");
  const HANDLE outputFile = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        CREATE_ALWAYS, 0, nullptr);
  if (outputFile == INVALID_HANDLE_VALUE || !SetStdHandle(STD_OUTPUT_HANDLE, outputFile))
    ChildSetupFailed("standard output");
  if (!SetCurrentDirectoryA(startDirectory.c_str()))
    ChildSetupFailed("entering the start directory");
  ResetDrivesForTest();  // the drive table learns the directory just entered
  const int screenFile =
      _wopen(screen.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (screenFile < 0) ChildSetupFailed("the screen report file");
  SetScreenReportDescriptor(screenFile);
  QueueKeys(keys);
  body();
  EndProgram(0);
}

std::string BytesOrNothing(const fs::path& file) {
  return PathExists(file.string()) ? FileBytes(file.string()) : "";
}

}  // namespace

void ChildSetupFailed(const std::string& what) {
  const std::string line =
      "RunDialogue: child set-up: " + what + " failed (" + std::to_string(GetLastError()) + ")\n";
  std::fputs(line.c_str(), stderr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
  ExitProcess(kChildSetupFailedStatus);
}

// Linked in place of unlink (--wrap): a child finds removed what its parent removed before the
// scenario, and does not remove it again.
extern "C" int __real_unlink(const char* path);
extern "C" int __wrap_unlink(const char* path) {
  return InDeathTestChild() ? 0 : __real_unlink(path);
}

DialogueResult RunDialogue(const std::string& startDirectory, const KeyScript& keys,
                           void (*body)()) {
  int number = 0;
  const fs::path files = ScenarioFiles(&number);
  const fs::path output = files / (std::to_string(number) + ".out");
  const fs::path screen = files / (std::to_string(number) + ".screen");
  const fs::path status = files / (std::to_string(number) + ".status");
  static int exitStatus;
  exitStatus = -1;
  EXPECT_EXIT(RunChild(startDirectory, keys, body, output, screen), ([](int ended) {
                exitStatus = ended;
                return true;
              }),
              "");
  // Only the parent gets here with the scenario run; a child gets here for the scenarios before
  // its own and reads what the parent saw.
  if (InDeathTestChild()) {
    const std::string saved = BytesOrNothing(status);
    exitStatus = saved.empty() ? -1 : std::stoi(saved);
  } else {
    WriteFileBytes(status.string(), std::to_string(exitStatus));
    ResetDrivesForTest();
  }
  DialogueResult result{};
  result.exitStatus = exitStatus;
  result.endingSignal = 0;  // Windows has no signals: the time limit ends a child with -1
  result.standardOutput = BytesOrNothing(output);
  TakeLastScreen(BytesOrNothing(screen), result);
  return result;
}
