// The installer killed outright at many points of the rewrite of a large list: whatever the
// point, the list must be recoverable whole and no byte of any other line may change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fault/disk_fault_switch.h"
#include "host_fixture.h"
#include "install/text_file.h"

namespace {

// Set by the build for its host: a large list where a run costs a fork, a few blocks where each
// run is a process started anew (a death test's child under wine).
constexpr size_t kListSize = CRASH_LIST_SIZE;
constexpr uint32_t kSpreadPoints = 140;  // evenly over the whole job
constexpr uint32_t kClosingPoints = 12;  // every one of the job's last calls

void (*gJob)();
uint32_t gKillCall;
std::string gCallCountFile;

// Kill call 0 kills nothing and only counts, so the first run learns the job's length.
void RunJobUntilKilled() {
  SetDiskKillForTest(gKillCall);
  gJob();
  WriteFileBytes(gCallCountFile, std::to_string(DiskCallsForTest()));
}

struct KilledRun {
  DialogueResult result;
  TempTree host;
};

KilledRun RunJob(const Job& job, const std::string& list, uint32_t killCall) {
  KilledRun run{{}, MakeHost(list)};
  const JobStart start = StartOf(run.host, job.fromModuleDirectory);
  gJob = job.run;
  gKillCall = killCall;
  gCallCountFile = run.host.Path("calls");
  run.result = RunDialogue(start.directory, start.keys, RunJobUntilKilled);
  return run;
}

// Every call of a short job; of a long one, points spread evenly and each of its last calls.
std::vector<uint32_t> KillPoints(uint32_t lastCall) {
  std::vector<uint32_t> points;
  if (lastCall <= kSpreadPoints + kClosingPoints) {
    for (uint32_t call = 1; call <= lastCall; ++call) points.push_back(call);
    return points;
  }
  for (uint32_t i = 1; i <= kSpreadPoints; ++i) points.push_back(i * lastCall / kSpreadPoints);
  for (uint32_t call = lastCall - kClosingPoints + 1; call < lastCall; ++call)
    points.push_back(call);
  return points;
}

class CrashTest : public testing::TestWithParam<Job> {};

TEST_P(CrashTest, AKillAnywhereInTheRewriteLeavesTheListRecoverable) {
  const Job& job = GetParam();
  const std::string list = GeneratedList(kListSize);
  KilledRun clean = RunJob(job, list, 0);
  ASSERT_EQ(clean.result.exitStatus, 0) << job.name;
  const std::string after = clean.host.ReadFile("LORD/3RDPARTY.DAT");
  const uint32_t lastCall = std::stoul(clean.host.ReadFile("calls"));
  ASSERT_GT(lastCall, 2 * kListSize / kTextBufferSize)
      << job.name << ": the rewrite was not counted";
  const std::vector<uint32_t> points = KillPoints(lastCall);
  int losses = 0;
  for (uint32_t call : points) {
    KilledRun run = RunJob(job, list, call);
    EXPECT_TRUE(KilledBySwitch(run.result.exitStatus, run.result.endingSignal))
        << job.name << ", call " << call << ": exit status " << run.result.exitStatus;
    const std::string loss = ListLoss(run.host, list, after);
    losses += !loss.empty();
    EXPECT_EQ(loss, "") << job.name << ", killed at call " << call << " of " << lastCall;
  }
  std::printf("%s: crash points tried: %u of %u calls, points that lost anything: %d\n", job.name,
              static_cast<unsigned>(points.size()), lastCall, losses);
  EXPECT_GE(points.size(), std::min<size_t>(lastCall - 1, kSpreadPoints));
}

INSTANTIATE_TEST_SUITE_P(BothJobs, CrashTest, testing::Values(kInstallation, kUninstall),
                         [](const testing::TestParamInfo<Job>& info) {
                           return std::string(info.param.caseName);
                         });

}  // namespace
