#include "install/host_directory.h"

#include "install/run_error_checks.h"
#include "platform/bounded_text.h"
#include "platform/console.h"

namespace {

// The run-error location of each check of this file.
constexpr RunErrorLocation kLeavingModuleDirectory{kHostDirectorySource, 0x01};
constexpr RunErrorLocation kEnteringModuleDirectory{kHostDirectorySource, 0x02};

constexpr Text kModuleDirectory = TextOf("DUSKFANG");
constexpr Text kCommandInterpreter = TextOf("\\COMMAND.COM");

// The module directory exists (as a rule from an earlier installation): enter it to be sure it
// is one, then step back with "..": the answered path, relative or empty, would not lead back.
void ReuseModuleDirectory() {
  WriteLine(TextOf("ERROR CREATING DUSKFANG"));
  if (ChangeDirectory(kModuleDirectory) != kSuccess) {
    WriteLine(TextOf("HALTING...."));
    EndProgram(0);
  }
  WriteLine(TextOf("ERROR Fixed..."));
  Check(ChangeDirectory(TextOf("..")), kLeavingModuleDirectory);
}

}  // namespace

void SelectHostDirectory() {
  BoundedText<80> HostDirectoryPath;
  WriteText(TextOf("Please Enter Your LORD Directory (C:\\BBS\\LORD) : "));
  ReadLineBounded(HostDirectoryPath);
  if (ChangeDirectory(TextOf(HostDirectoryPath)) != kSuccess) {
    SetTextColour(Palette::kGreen);
    WriteLine(TextOf("INVALID DIRECTORY"));
    WriteLine(TextOf("Run Config Again..."));
    EndProgram(0);
  }
  if (MakeDirectory(TextOf("duskfang")) != kSuccess) ReuseModuleDirectory();
  RunProgram(kCommandInterpreter, TextOf("/C MOVE DUSKZIP.EXE DUSKFANG"));
  RunProgram(kCommandInterpreter, TextOf("/C MOVE DUSKINST.EXE DUSKFANG"));
  Check(ChangeDirectory(kModuleDirectory), kEnteringModuleDirectory);
}
