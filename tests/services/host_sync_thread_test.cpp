// The syncs the layer runs beside the caller: the installer's signal handlers must never run on
// their threads, so each starts with every signal blocked. fsync is wrapped at link time to see
// the mask of the thread it runs on.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <type_traits>

#include "platform/posix/disk_host_calls.h"

extern "C" int __real_fsync(int fd);

namespace {
sigset_t maskSeenBySync;

// What a host call gives is neither an error number the layer could read nor a DOS code: a call
// handing one out where the other is wanted does not compile.
static_assert(!std::is_convertible_v<int, HostError> && !std::is_convertible_v<HostError, int>);
static_assert(!std::is_convertible_v<HostError, DosCode> &&
              !std::is_convertible_v<DosCode, HostError>);
}

extern "C" int __wrap_fsync(int fd) {
  pthread_sigmask(SIG_BLOCK, nullptr, &maskSeenBySync);
  return __real_fsync(fd);
}

namespace {

TEST(HostSyncThread, RunsWithEverySignalBlocked) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  HostSyncJob job;
  StartHostSync(fileno(file), &job);
  FinishHostSync(&job);
  ASSERT_TRUE(job.threaded) << "no thread could be started, so nothing was seen";
  EXPECT_EQ(static_cast<int>(job.error), 0) << "the sync failed";
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT, SIGQUIT})
    EXPECT_TRUE(sigismember(&maskSeenBySync, signalNumber))
        << sigabbrev_np(signalNumber) << " could reach a handler on the sync's thread";
  sigset_t callerMask;
  pthread_sigmask(SIG_BLOCK, nullptr, &callerMask);
  EXPECT_FALSE(sigismember(&callerMask, SIGINT)) << "the caller's own mask must be given back";
  fclose(file);
}

}  // namespace
