// One rewrite of the host module list in a given directory, as a process of its own, so the
// benchmark can time it and count its instructions: list_rewrite_run DIRECTORY adding|removing
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "install/host_list.h"
#include "own_time.h"

int main(int argc, char** argv) {
  const OwnStart start = StartOwnTime();
  if (argc != 3 || chdir(argv[1]) != 0 ||
      (strcmp(argv[2], "adding") != 0 && strcmp(argv[2], "removing") != 0)) {
    std::fprintf(stderr, "usage: list_rewrite_run DIRECTORY adding|removing\n");
    return 2;
  }
  RewriteHostList(strcmp(argv[2], "adding") == 0 ? HostListForm::kAdding : HostListForm::kRemoving);
  PrintOwnTime(start);
  return 0;
}
