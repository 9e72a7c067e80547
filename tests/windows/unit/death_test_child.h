// Whether this process is a death test's child: it runs its test again from the start, in the
// files its parent left, up to the statement that is to end.
#pragma once

#include <gtest/gtest.h>

inline bool InDeathTestChild() {
  return !GTEST_FLAG_GET(internal_run_death_test).empty();
}
