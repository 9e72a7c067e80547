// The installer killed outright at many points of the rewrite of a large list: whatever the
// point, the list must be recoverable whole and no byte of any other line may change.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fault/disk_fault_switch.h"
#include "host_fixture.h"
#include "install/new_installation.h"
#include "install/uninstall.h"
#include "platform/disk_services.h"

namespace {

constexpr size_t kListSize = 2 * 1024 * 1024;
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

struct Run {
  DialogueResult result;
  TempTree host;
};

Run RunJob(void (*job)(), const std::string& list, uint32_t killCall) {
  Run run{{}, MakeHost(list)};
  const JobStart start = StartOf(run.host, job == Uninstall);
  gJob = job;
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

struct Tally {
  int points = 0;
  int losses = 0;
};

void KillAtManyPoints(void (*job)(), const char* name, const std::string& list, Tally& tally) {
  Run clean = RunJob(job, list, 0);
  ASSERT_EQ(clean.result.exitStatus, 0) << name;
  const std::string after = clean.host.ReadFile("LORD/3RDPARTY.DAT");
  const uint32_t lastCall = std::stoul(clean.host.ReadFile("calls"));
  ASSERT_GT(lastCall, 2 * kListSize / kTextBufferSize) << name << ": the rewrite was not counted";
  for (uint32_t call : KillPoints(lastCall)) {
    Run run = RunJob(job, list, call);
    ++tally.points;
    EXPECT_EQ(run.result.endingSignal, SIGKILL) << name << ", call " << call;
    const std::string loss = ListLoss(run.host, list, after);
    if (!loss.empty()) ++tally.losses;
    EXPECT_EQ(loss, "") << name << ", killed at call " << call << " of " << lastCall;
  }
}

TEST(CrashTest, AKillAnywhereInTheRewriteLeavesTheListRecoverable) {
  const std::string list = GeneratedList(kListSize);
  Tally tally;
  KillAtManyPoints(NewInstallation, "new installation", list, tally);
  KillAtManyPoints(Uninstall, "uninstall", list, tally);
  std::printf("crash points tried: %d, points that lost anything: %d\n", tally.points,
              tally.losses);
  EXPECT_GE(tally.points, 200);
  EXPECT_EQ(tally.losses, 0);
}

}  // namespace
