// The rewrite's durability seen in the host calls themselves: the new list is on disk before it
// replaces the old one, in one rename that never leaves the name empty, each change of a name is
// synced, a sync that fails stops the job with a
// device error before anything is lost, a write the host takes only in part goes on where it
// stopped, a host's "no such file" reads as DOS's 2, and a temporary made again by another account
// right after the layer deleted the one left over is never reused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "fault/host_call_watch.h"
#include "host_fixture.h"
#include "support/run_error_output.h"

namespace {

// What the child runs, set before each fork.
void (*gJob)();
std::string gWatched;
std::string gLog;
std::string gFailLine;
int gFailCount;
int gFailError;
int gShortWrite;

// Where the layer writes the new list until its close puts it in place as 3RDPARTY.TMP.
constexpr char kWrittenUnder[] = "LORD/.3RDPARTY.TMP.duskinst-new";
const std::string kListWrite = std::string("write ") + kWrittenUnder;

void RunWatchedJob() {
  WatchHostCalls(gWatched, gLog);
  FailHostCall(gFailLine, gFailCount, gFailError);
  ShortenHostWrite(kListWrite, gShortWrite);
  gJob();
}

struct WatchedRun {
  TempTree host;
  DialogueResult result;
  std::vector<std::string> calls;  // as the watch logged them
};

// The job on a fresh host, every host call below it watched; the `count`th call that logs
// `failLine` fails with `error`, and the `shortWrite`th write of the new list takes only half.
WatchedRun RunWatched(const Job& job, const std::string& list, const std::string& failLine = "",
                      int count = 0, int error = 0, int shortWrite = 0) {
  WatchedRun run{MakeHost(list), {}, {}};
  const JobStart start = StartOf(run.host, job.fromModuleDirectory);
  gJob = job.run;
  gWatched = run.host.root;
  gLog = run.host.Path("calls.log");
  gFailLine = failLine;
  gFailCount = count;
  gFailError = error;
  gShortWrite = shortWrite;
  run.result = RunDialogue(start.directory, start.keys, RunWatchedJob);
  run.calls = HostCallLines(gLog);
  return run;
}

bool Contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::string Listed(const std::vector<std::string>& calls) {
  std::string text = "the host calls, in order:\n";
  for (const std::string& call : calls) text += "  " + call + "\n";
  return text;
}

// The first of `steps` that is not in `calls` in this order (other calls may come between);
// "" when all are.
std::string MissingStep(const std::vector<std::string>& calls,
                        const std::vector<std::string>& steps) {
  auto at = calls.begin();
  for (const std::string& step : steps) {
    at = std::find(at, calls.end(), step);
    if (at == calls.end()) return step;
    ++at;
  }
  return "";
}

// The replace, step by step as it must reach the disk. The new list stays open until it is in
// place, so that it is given its owner and mode through its own descriptor.
const std::vector<std::string> kDurableReplace = {
    "sync LORD/.3RDPARTY.TMP.duskinst-new",  // the new list's bytes
    "rename LORD/.3RDPARTY.TMP.duskinst-new to LORD/3RDPARTY.TMP",
    "sync directory LORD",
    "rename LORD/3RDPARTY.TMP to LORD/3RDPARTY.DAT",  // only then, over the old list
    "sync directory LORD",
};

TEST(DurableRewriteTest, TheOldListIsReplacedOnlyOnceTheNewOneIsOnDisk) {
  const std::string list = GeneratedList(1500);
  std::vector<std::string> installationSteps = {
      "sync LORD/DUSKFANG/.DUSKFANG.CFG.duskinst-new",
      "rename LORD/DUSKFANG/.DUSKFANG.CFG.duskinst-new to LORD/DUSKFANG/DUSKFANG.CFG",
      "sync directory LORD/DUSKFANG", "close LORD/DUSKFANG/DUSKFANG.CFG"};
  installationSteps.insert(installationSteps.end(), kDurableReplace.begin(), kDurableReplace.end());
  const struct {
    const Job& job;
    std::vector<std::string> steps;
  } cases[] = {{kInstallation, installationSteps}, {kUninstall, kDurableReplace}};
  for (const auto& c : cases) {
    WatchedRun run = RunWatched(c.job, list);
    ASSERT_EQ(run.result.exitStatus, 0) << c.job.name;
    EXPECT_EQ(MissingStep(run.calls, c.steps), "")
        << c.job.name << ": this durable step is missing or out of order; " << Listed(run.calls);
    EXPECT_FALSE(Contains(run.calls, "delete LORD/3RDPARTY.DAT"))
        << c.job.name << ": the old list was deleted, not replaced; " << Listed(run.calls);
  }
}

// Which list the host holds: "the old list", "the new list", "the new list as 3RDPARTY.TMP
// only", or what else it is.
std::string ListHeld(const TempTree& host, const std::string& before, const std::string& after) {
  const bool list = host.Exists("LORD/3RDPARTY.DAT");
  const bool temporary = host.Exists("LORD/3RDPARTY.TMP");
  if (list && host.ReadFile("LORD/3RDPARTY.DAT") == before) return "the old list";
  if (list && !temporary && host.ReadFile("LORD/3RDPARTY.DAT") == after) return "the new list";
  if (!list && temporary && host.ReadFile("LORD/3RDPARTY.TMP") == after)
    return "the new list as 3RDPARTY.TMP only";
  return std::string("3RDPARTY.DAT ") + (list ? "damaged" : "gone") + ", 3RDPARTY.TMP " +
         (temporary ? "left" : "gone");
}

// How many calls log `line` up to the first of them behind the call that logs `behind`.
int CountUpToFirstBehind(const std::vector<std::string>& calls, const std::string& line,
                         const std::string& behind) {
  auto from = std::find(calls.begin(), calls.end(), behind);
  if (from == calls.end()) return 0;
  auto at = std::find(from, calls.end(), line);
  if (at == calls.end()) return 0;
  return static_cast<int>(std::count(calls.begin(), at + 1, line));
}

TEST(DurableRewriteTest, ASyncThatFailsStopsTheJobWith162AndTheListIsHadBackWhole) {
  const std::string list = GeneratedList(1500);
  const struct {
    const Job& job;
    const char* sync;    // the sync that fails: the first such behind the call `behind`
    const char* behind;  // "" for the job's first call
    const char* held;    // the list the host holds afterwards
  } cases[] = {
      {kInstallation, "sync LORD/DUSKFANG/.DUSKFANG.CFG.duskinst-new", "", "the old list"},
      {kInstallation, "sync LORD/.3RDPARTY.TMP.duskinst-new", "", "the old list"},
      {kUninstall, "sync LORD/.3RDPARTY.TMP.duskinst-new", "", "the old list"},
      {kInstallation, "sync directory LORD",
       "rename LORD/.3RDPARTY.TMP.duskinst-new to LORD/3RDPARTY.TMP", "the old list"},
      {kUninstall, "sync directory LORD",
       "rename LORD/.3RDPARTY.TMP.duskinst-new to LORD/3RDPARTY.TMP", "the old list"},
      {kInstallation, "sync directory LORD", "rename LORD/3RDPARTY.TMP to LORD/3RDPARTY.DAT",
       "the new list"},
      {kUninstall, "sync directory LORD", "rename LORD/3RDPARTY.TMP to LORD/3RDPARTY.DAT",
       "the new list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.job.name) + ", EIO from " + c.sync +
                 (*c.behind != '\0' ? std::string(" behind ") + c.behind : ""));
    const WatchedRun clean = RunWatched(c.job, list);
    ASSERT_EQ(clean.result.exitStatus, 0);
    const std::string after = clean.host.ReadFile("LORD/3RDPARTY.DAT");
    const int count = *c.behind == '\0' ? 1 : CountUpToFirstBehind(clean.calls, c.sync, c.behind);
    ASSERT_GT(count, 0) << Listed(clean.calls);

    const WatchedRun run = RunWatched(c.job, list, c.sync, count, EIO);
    if (!Contains(run.calls, std::string(c.sync) + " fails")) {
      ADD_FAILURE() << c.sync << " never came, so it could not fail; " << Listed(run.calls);
      continue;
    }
    EXPECT_EQ(run.result.exitStatus, 162)
        << "the failed sync did not stop the job; " << Listed(run.calls);
    EXPECT_TRUE(IsRunErrorReport(run.result.standardOutput, 162)) << run.result.standardOutput;
    EXPECT_EQ(ListHeld(run.host, list, after), c.held) << Listed(run.calls);
  }
}

// The host may take only part of a write (a signal, a network or FUSE file system); the layer
// goes on from where it stopped, so whichever write of the new list is cut short, first, middle
// or last, the list comes out byte for byte as from a run with none.
TEST(DurableRewriteTest, AShortWriteOfTheHostGoesOnWhereItStoppedAndTheListComesOutWhole) {
  const std::string list = GeneratedList(120 * 1024);  // several blocks of any text buffer
  for (const Job& job : {kInstallation, kUninstall}) {
    const WatchedRun clean = RunWatched(job, list);
    ASSERT_EQ(clean.result.exitStatus, 0) << job.name;
    const std::string after = clean.host.ReadFile("LORD/3RDPARTY.DAT");
    const int writes =
        static_cast<int>(std::count(clean.calls.begin(), clean.calls.end(), kListWrite));
    ASSERT_GE(writes, 3) << job.name << ": too few writes to cut one short at several points; "
                         << Listed(clean.calls);
    for (int cut : {1, writes / 2 + 1, writes}) {
      const std::string what = std::string(job.name) + ", write " + std::to_string(cut) + " of " +
                               std::to_string(writes) + " of 3RDPARTY.TMP cut short";
      const WatchedRun run = RunWatched(job, list, "", 0, 0, cut);
      if (!Contains(run.calls, kListWrite + " short")) {
        ADD_FAILURE() << what << ": that write never came; " << Listed(run.calls);
        continue;
      }
      EXPECT_EQ(run.result.exitStatus, 0) << what;
      EXPECT_EQ(ListHeld(run.host, list, after), "the new list")
          << what << ": the list is not byte for byte the one of a run with no short write";
    }
  }
}

// The host's "no such file" for a name the layer has just found, as when the list is deleted
// between its look-up and its open: either job stops as for a missing list, with 2.
TEST(DurableRewriteTest, AListGoneBetweenItsLookUpAndItsOpenGives2) {
  const std::string list = GeneratedList(1500);
  for (const Job& job : {kInstallation, kUninstall}) {
    SCOPED_TRACE(job.name);
    const WatchedRun run = RunWatched(job, list, "open LORD/3RDPARTY.DAT", 1, ENOENT);
    EXPECT_EQ(run.result.exitStatus, 2) << "ENOENT from the open of 3RDPARTY.DAT";
    EXPECT_TRUE(IsRunErrorReport(run.result.standardOutput, 2, "0004:0001"))
        << run.result.standardOutput;
    EXPECT_EQ(run.host.ReadFile("LORD/3RDPARTY.DAT"), list);
    EXPECT_FALSE(run.host.Exists("LORD/3RDPARTY.TMP"));
  }
}

// What another account makes of the name the new list is written under the moment the layer has
// deleted the one a cut left over, before the layer creates its own.
constexpr uid_t kOtherAccount = 1234;
constexpr char kMadeAgain[] = "made again by another account\r\n";

void MakeTemporaryAgain() {
  const std::string temporary = gWatched + "/" + kWrittenUnder;
  WriteFileBytes(temporary, kMadeAgain);
  if (chown(temporary.c_str(), kOtherAccount, kOtherAccount) != 0 ||
      chmod(temporary.c_str(), 0666) != 0)
    _exit(125);
}

void RunWithTemporaryMadeAgain() {
  WatchHostCalls(gWatched, gLog);
  AfterHostDelete(std::string("delete ") + kWrittenUnder, MakeTemporaryAgain);
  gJob();
}

// A temporary a cut left over goes before the new one is created; a file another account makes of
// that name in between is neither emptied nor written: the job stops at the create with 5, and
// both that file and the list stay as they were.
TEST(DurableRewriteTest, ATemporaryMadeAgainBetweenItsDeleteAndItsCreateIsNotReused) {
  if (geteuid() != 0) GTEST_SKIP() << "a file of another account needs root to make";
  const std::string list = GeneratedList(1500);
  for (const Job& job : {kInstallation, kUninstall}) {
    SCOPED_TRACE(job.name);
    TempTree host = MakeHost(list);
    host.WriteFile(kWrittenUnder, "left over\r\n");
    ASSERT_EQ(chmod(host.Path("LORD").c_str(), 0777), 0);  // other accounts make names there
    const JobStart start = StartOf(host, job.fromModuleDirectory);
    gJob = job.run;
    gWatched = host.root;
    gLog = host.Path("calls.log");
    const DialogueResult result =
        RunDialogue(start.directory, start.keys, RunWithTemporaryMadeAgain);
    const std::vector<std::string> calls = HostCallLines(gLog);
    ASSERT_TRUE(Contains(calls, std::string("delete ") + kWrittenUnder)) << Listed(calls);
    EXPECT_EQ(result.exitStatus, 5) << Listed(calls);
    EXPECT_TRUE(IsRunErrorReport(result.standardOutput, 5)) << result.standardOutput;
    EXPECT_EQ(host.ReadFile(kWrittenUnder), kMadeAgain);
    struct stat status {};
    EXPECT_EQ(stat(host.Path(kWrittenUnder).c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kOtherAccount);
    EXPECT_EQ(host.ReadFile("LORD/3RDPARTY.DAT"), list);
  }
}

}  // namespace
