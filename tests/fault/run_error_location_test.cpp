// Each check of the jobs names its own run-error location: every file and directory call of a
// new installation and of an uninstall made to fail in turn, and the location of the report it
// stops with. The locations are the checks' own numbers, so they stay put when code moves; this
// table is what an operator's report is read against. The product's text buffer copies the list
// in whole runs; list_rewrite_location_test.cpp has the line-by-line copy of DOS's 128 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault/disk_fault_switch.h"
#include "host_fixture.h"
#include "install/text_file.h"
#include "support/installation.h"
#include "support/run_error_output.h"

namespace {

// What the child runs, set before each fork.
void (*gJob)();
uint32_t gFaultCall;
std::string gCallCountFile;

void RunJobUnderFault() {
  SetDiskFaultForTest(gFaultCall, kAccessDenied);
  gJob();
  WriteFileBytes(gCallCountFile, std::to_string(DiskCallsForTest()));
}

// The job run with its `call`th call failing (none for 0) on a fresh host holding `list`.
DialogueResult RunFailing(const Job& job, const std::string& list, uint32_t call,
                          uint32_t* calls = nullptr) {
  TempTree host = MakeHost(list);
  const JobStart start = StartOf(host, job.fromModuleDirectory);
  gJob = job.run;
  gFaultCall = call;
  gCallCountFile = host.Path("calls");
  const DialogueResult result = RunDialogue(start.directory, start.keys, RunJobUnderFault);
  if (calls != nullptr) *calls = host.Exists("calls") ? std::stoul(host.ReadFile("calls")) : 0;
  return result;
}

// The location of the report the run stopped with; "-" for none (a dead end of the dialogue).
std::string LocationOf(const DialogueResult& result) {
  const std::string& report = result.standardOutput;
  if (report.empty() && result.exitStatus == 0) return "-";
  if (!IsRunErrorReport(report, NumberOf(kAccessDenied))) return "report \"" + report + "\"";
  return report.substr(report.find(" at ") + 4, 9);
}

// The location each call of the job stops at when it fails, in the order of the calls.
std::vector<std::string> LocationsOf(const Job& job, const std::string& list) {
  uint32_t calls = 0;
  EXPECT_EQ(RunFailing(job, list, 0, &calls).exitStatus, 0) << job.name;
  std::vector<std::string> locations;
  for (uint32_t call = 1; call <= calls; ++call)
    locations.push_back(LocationOf(RunFailing(job, list, call)));
  return locations;
}

// One foreign line in the list, so the copy has a line to carry.
const std::string kList = "OTHER\\OTHER.EXE\r\n";

// The calls of the list's rewrite in their order, the same in both jobs.
std::vector<std::string> RewriteLocations() {
  return {
      "0004:0001",  // OpenFileToRead 3RDPARTY.DAT
      "0004:0002",  // CreateFile 3RDPARTY.TMP
      "0004:0003",  // ReadFromFile: the whole list in one block
      "0004:000B",  // WriteToFile at the temporary's close
      "0004:000B",  // CloseFile 3RDPARTY.TMP
      "0004:000C",  // CloseFile 3RDPARTY.DAT
      "0004:000D",  // DeleteFile 3RDPARTY.DAT
      "0004:000E",  // RenameFile 3RDPARTY.TMP
  };
}

// Two runs of locations, one after the other.
std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The calls of a new installation in their order, by the check that stops on each. The dialogue
// tests the host directory's change and the module directory's making itself; the lines of a text
// file are gathered in its buffer and go over at its close.
TEST(RunErrorLocationTest, EachCheckOfANewInstallationNamesItsOwnLocation) {
  const std::vector<std::string> expected = {
      "-",          // ChangeDirectory to the host directory: INVALID DIRECTORY
      "-",          // MakeDirectory DUSKFANG, then the change into it fails: HALTING....
      "0005:0002",  // ChangeDirectory DUSKFANG
      "0006:0001",  // CreateFile DUSKFANG.CFG
      "0006:0005",  // WriteToFile at its close
      "0006:0005",  // CloseFile
      "0006:0006",  // ChangeDirectory ..
  };
  const std::vector<std::string> after = {
      "0006:0007",  // ChangeDirectory DUSKFANG
  };
  EXPECT_EQ(LocationsOf(kInstallation, kList), Joined(Joined(expected, RewriteLocations()), after));
}

// The uninstall over a list holding the module's entry, which the copy leaves out.
TEST(RunErrorLocationTest, EachCheckOfAnUninstallNamesItsOwnLocation) {
  const std::vector<std::string> expected = {
      "0007:0001",  // ChangeDirectory ..
  };
  EXPECT_EQ(LocationsOf(kUninstall, kList + kEntry), Joined(expected, RewriteLocations()));
}

// A host directory that exists as the module directory already is entered and left again.
TEST(RunErrorLocationTest, TheWayBackFromAReusedModuleDirectoryNamesItsOwnLocation) {
  TempTree host = MakeHost(kList);
  host.MakeDirectory("LORD/DUSKFANG");
  gJob = kInstallation.run;
  gFaultCall = 4;  // the host directory, the making, the module directory, the way back
  gCallCountFile = host.Path("calls");
  const DialogueResult result =
      RunDialogue(host.root, InstallationKeys(host.DosPath("LORD")), RunJobUnderFault);
  EXPECT_EQ(LocationOf(result), "0005:0001");
}

}  // namespace
