// The time a benchmark program spends on its own work, past its start-up (the loader and the
// libraries it links, which differ from program to program and are no part of a rewrite within a
// whole run), printed on standard output as "own WALL CPU" in seconds for the benchmark to read.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

struct OwnStart {
  timespec wall;
  rusage usage;
};

inline double SecondsOfUsage(const rusage& usage) {
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

inline OwnStart StartOwnTime() {
  OwnStart start;
  clock_gettime(CLOCK_MONOTONIC, &start.wall);
  getrusage(RUSAGE_SELF, &start.usage);
  return start;
}

inline void PrintOwnTime(const OwnStart& start) {
  timespec wall;
  rusage usage;
  clock_gettime(CLOCK_MONOTONIC, &wall);
  getrusage(RUSAGE_SELF, &usage);
  std::printf("own %.9f %.9f\n",
              (wall.tv_sec - start.wall.tv_sec) + (wall.tv_nsec - start.wall.tv_nsec) / 1e9,
              SecondsOfUsage(usage) - SecondsOfUsage(start.usage));
}
