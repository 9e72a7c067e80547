// Whether this process is a death test's child: it runs its test again from the start, in the
// files its parent left, up to the statement that is to end. So it counts its calls within the
// test as its parent did, and finds the parent's files by the same names.
#pragma once

#include <gtest/gtest.h>

#include <string>

inline bool InDeathTestChild() {
  return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

// Counts one kind of call within a test: 0 at a test's first call, then 1, 2, ...
struct TestCount {
  std::string test;
  int last = 0;
};

// The running test's name, "Suite.Name" ("" outside a test), and this call's `number` in it.
inline std::string NextInTest(TestCount& count, int* number) {
  const testing::TestInfo* running = testing::UnitTest::GetInstance()->current_test_info();
  const std::string now =
      running == nullptr ? "" : std::string(running->test_suite_name()) + "." + running->name();
  *number = now == count.test ? count.last + 1 : 0;
  count = TestCount{now, *number};
  return now;
}
