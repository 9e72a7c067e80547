// Every file and directory call of a new installation and of an uninstall made to fail in turn,
// with each code a disk can give: the run must stop as the dialogue says, and the host's list
// must be recoverable whole afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fault/disk_fault_switch.h"
#include "host_fixture.h"
#include "install/text_file.h"
#include "platform/backend.h"
#include "support/dos_code_output.h"
#include "support/run_error_output.h"

namespace {

constexpr DosCode kCodes[] = {kFileNotFound,   kPathNotFound,  kAccessDenied,  kDiskFull,
                              kWriteProtected, kDriveNotReady, kGeneralFailure};

// What the child runs, set before each fork.
void (*gJob)();
uint32_t gFaultCall;
DosCode gFaultCode;
std::string gCallCountFile;

void RunJobUnderFault() {
  SetDiskFaultForTest(gFaultCall, gFaultCode);
  gJob();
  WriteFileBytes(gCallCountFile, std::to_string(DiskCallsForTest()));
}

struct Outcome {
  DialogueResult result;
  TempTree host;
  uint32_t calls;  // the calls the switch counted in a run that went to its end
};

Outcome RunJob(const Job& job, const std::string& list, uint32_t faultCall, DosCode code) {
  Outcome outcome{{}, MakeHost(list), 0};
  const TempTree& host = outcome.host;
  const JobStart start = StartOf(host, job.fromModuleDirectory);
  gJob = job.run;
  gFaultCall = faultCall;
  gFaultCode = code;
  gCallCountFile = host.Path("calls");
  outcome.result = RunDialogue(start.directory, start.keys, RunJobUnderFault);
  if (host.Exists("calls")) outcome.calls = std::stoul(host.ReadFile("calls"));
  return outcome;
}

// The outcome the documents give for a fault at this call: the dialogue's own dead ends for the
// two calls of the host directory question it tests itself, else the run-error stop.
std::string WrongEnding(const Job& job, uint32_t call, DosCode code, const Outcome& outcome) {
  const DialogueResult& result = outcome.result;
  const char* deadEnd = nullptr;
  if (job.run == NewInstallation && code != kDiskFull && call == 1) deadEnd = "INVALID DIRECTORY";
  if (job.run == NewInstallation && code != kDiskFull && call == 2) deadEnd = "HALTING....";
  if (deadEnd != nullptr) {
    if (result.exitStatus != 0 || !result.standardOutput.empty()) return "no clean dead end";
    if (Find(ScreenRows(result.screen), deadEnd) < 0) return std::string("no ") + deadEnd;
    if (outcome.host.Exists("LORD/DUSKFANG")) return "module directory created";
    return "";
  }
  if (result.exitStatus != NumberOf(code))
    return "exit status " + std::to_string(result.exitStatus);
  if (!IsRunErrorReport(result.standardOutput, NumberOf(code)))
    return "report \"" + result.standardOutput + "\"";
  return "";
}

// The delivered files are somewhere in the host or the module directory.
std::string DeliveredLoss(const TempTree& host) {
  for (const char* file : {"DUSKINST.EXE", "DUSKZIP.EXE"})
    if (!host.Exists(std::string("LORD/") + file) &&
        !host.Exists(std::string("LORD/DUSKFANG/") + file))
      return std::string(file) + " lost";
  return "";
}

// One job with one code, every call of it failed in turn: a case of its own, so that on a host
// whose dialogue runs go through death tests (each child runs its test again up to its run) a
// case stays short.
struct FaultCase {
  const Job* job;
  DosCode code;
};

void PrintTo(const FaultCase& faultCase, std::ostream* out) {
  *out << faultCase.job->name << ", code " << faultCase.code;
}

std::string CaseName(const testing::TestParamInfo<FaultCase>& info) {
  return std::string(info.param.job->caseName) + "Code" + std::to_string(NumberOf(info.param.code));
}

class DiskFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(DiskFaultTest, EveryFailingCallStopsTheJobAndLosesNothingOfTheList) {
  const Job& job = *GetParam().job;
  const DosCode code = GetParam().code;
  // Several text buffer blocks each way, a line longer than either carrying text among them.
  const std::string list = GeneratedList(kTextBufferSize * 23 / 2);
  Outcome clean = RunJob(job, list, 0, kSuccess);
  ASSERT_EQ(clean.result.exitStatus, 0) << job.name;
  const std::string after = clean.host.ReadFile("LORD/3RDPARTY.DAT");
  Outcome counted = RunJob(job, list, 0, code);
  const uint32_t last = counted.calls;
  ASSERT_GT(last, 2u) << job.name << " code " << code;
  int losses = 0, wrongEndings = 0;
  for (uint32_t call = 1; call <= last; ++call) {
    Outcome run = RunJob(job, list, call, code);
    std::string ending = WrongEnding(job, call, code, run);
    std::string loss = ListLoss(run.host, list, after);
    if (loss.empty()) loss = DeliveredLoss(run.host);
    wrongEndings += !ending.empty();
    losses += !loss.empty();
    EXPECT_EQ(ending, "") << job.name << ", call " << call << " fails with " << code;
    EXPECT_EQ(loss, "") << job.name << ", call " << call << " fails with " << code;
  }
  // One call beyond the last fails nothing: the count covered the whole job.
  Outcome beyond = RunJob(job, list, last + 1, code);
  EXPECT_EQ(beyond.result.exitStatus, 0) << job.name << " code " << code;
  EXPECT_EQ(beyond.host.ReadFile("LORD/3RDPARTY.DAT"), after) << job.name;
  std::printf("%s, code %d: fault runs: %u, wrong endings: %d, runs that lost anything: %d\n",
              job.name, NumberOf(code), last, wrongEndings, losses);
}

std::vector<FaultCase> EveryJobWithEveryCode() {
  std::vector<FaultCase> cases;
  for (const Job* job : {&kInstallation, &kUninstall})
    for (DosCode code : kCodes) cases.push_back({job, code});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryJobAndCode, DiskFaultTest, testing::ValuesIn(EveryJobWithEveryCode()),
                         CaseName);

}  // namespace
