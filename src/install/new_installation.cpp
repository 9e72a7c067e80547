/*
 * Runs a new installation from the first screen to the unpacking, talking to the operator through
 * the console. The answers pass from the questions to the configuration writer in three file-level
 * texts. The steps depend on the current directory, which each leaves where the next needs it, so
 * they can't be reordered freely. A failed check on a disk operation stops the program with a run
 * error, leaving the earlier steps' changes in place.
 */
#include "install/new_installation.h"

#include "install/host_directory.h"
#include "install/host_list.h"
#include "install/key_pause.h"
#include "install/run_error_checks.h"
#include "install/text_file.h"
#include "platform/bounded_text.h"
#include "platform/console.h"

namespace {

// The run-error location of each check of this file.
constexpr RunErrorLocation kCreatingConfiguration{kNewInstallationSource, 0x01};
constexpr RunErrorLocation kWritingSysOpName{kNewInstallationSource, 0x02};
constexpr RunErrorLocation kWritingBbsName{kNewInstallationSource, 0x03};
constexpr RunErrorLocation kWritingDonor{kNewInstallationSource, 0x04};
constexpr RunErrorLocation kClosingConfiguration{kNewInstallationSource, 0x05};
constexpr RunErrorLocation kGoingToHostDirectory{kNewInstallationSource, 0x06};
constexpr RunErrorLocation kEnteringModuleDirectory{kNewInstallationSource, 0x07};

// The operator's answers, kept until the program ends.
BoundedText<40> SysOpName;
BoundedText<40> BbsName;
BoundedText<40> DonatingUser;

void WriteIntroduction() {
  ClearScreen();
  SetTextColour(Palette::kCyan);
  WriteLine(TextOf(""));
  WriteLine(TextOf("      This is the program that will create your CFG file for DUSKFANG.EXE"));
  WriteLine(TextOf("      to use. Be SURE that you only use this program to make ANY changes to"));
  WriteLine(TextOf("      these files."));
  WriteLine(TextOf("      New Installations should have all the files in your LORD directory."));
  WriteLine(TextOf("      This program then will create its own directory called DUSKFANG and"));
  WriteLine(TextOf("      Then this program must be run while in that directory."));
  WriteLine(TextOf(""));
}

// The question in the colour in force, the answer in green; green stays in force.
void Ask(Text question, BoundedText<40>& answer) {
  WriteText(question);
  SetTextColour(Palette::kGreen);
  ReadLineBounded(answer);
}

void AskQuestions() {
  WriteLine(TextOf(""));
  WriteLine(TextOf("Please answer ALL the questions:"));
  WriteLine(TextOf(""));
  Ask(TextOf("Enter SysOp Name (First & Last): "), SysOpName);
  // Ask leaves green in force, so without this the next question would be green too.
  SetTextColour(Palette::kCyan);
  Ask(TextOf("Enter BBS Name         : "), BbsName);
  SetTextColour(Palette::kCyan);
  WriteLine(TextOf(""));
  Ask(TextOf("Enter Name Of Donating User (First & Last): "), DonatingUser);
}

// Creates DUSKFANG.CFG in the current directory, emptying an existing one. Each line is a keyword,
// a space and the answer: "JO" gives "SYSOPNAME JO".
void WriteConfiguration() {
  TextFile configuration{};
  Check(CreateText(configuration, TextOf("DUSKFANG.CFG")), kCreatingConfiguration);
  Check(WriteTextLine(configuration, TextOf("SYSOPNAME "), TextOf(SysOpName)), kWritingSysOpName);
  Check(WriteTextLine(configuration, TextOf("BBSNAME "), TextOf(BbsName)), kWritingBbsName);
  // An empty answer leaves the DONATE line out, whereas the other two lines are written even when
  // their answers are empty.
  if (DonatingUser.length > 0)
    Check(WriteTextLine(configuration, TextOf("DONATE "), TextOf(DonatingUser)), kWritingDonor);
  // The three lines take at most 52 + 50 + 49 = 151 bytes, so with the default buffer they first
  // reach the disk here, and a full disk shows up only now.
  Check(CloseText(configuration), kClosingConfiguration);
}

}  // namespace

void NewInstallation() {
  WriteIntroduction();
  // Returns with DUSKFANG current, which is where WriteConfiguration then puts its file.
  SelectHostDirectory();
  AskQuestions();
  WriteConfiguration();
  SetTextColour(Palette::kCyan);
  WriteLine(TextOf("      CFG file is written.  Now editing 3RDPARTY.DAT"));
  WaitForKey();
  // RewriteHostList opens 3RDPARTY.DAT by its bare name, so the host directory must be current.
  Check(ChangeDirectory(TextOf("..")), kGoingToHostDirectory);
  RewriteHostList(HostListForm::kAdding);
  WriteLine(TextOf("             ALL DONE!!..."));
  WriteLine(TextOf(""));
  // DUSKZIP.EXE was moved into DUSKFANG, so it is started from there.
  Check(ChangeDirectory(TextOf("DUSKFANG")), kEnteringModuleDirectory);
  WriteLine(TextOf("UnZipping Files..."));
  RunProgram(TextOf("DUSKZIP.EXE"), TextOf(""));
  WaitForKey();
}
