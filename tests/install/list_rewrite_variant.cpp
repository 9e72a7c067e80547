// One build of the list rewrite for the differential test: the core's text files and host list
// as built with this program's text buffer size. Rewrites 3RDPARTY.DAT in each directory named,
// in the form named: list_rewrite_* adding|removing DOS_DIRECTORY...
#include <cstdio>
#include <cstring>

#include "install/host_list.h"
#include "platform/backend.h"

int main(int argc, char** argv) {
  const bool adding = argc > 1 && strcmp(argv[1], "adding") == 0;
  if (argc < 2 || (!adding && strcmp(argv[1], "removing") != 0)) {
    std::fprintf(stderr, "usage: %s adding|removing DOS_DIRECTORY...\n", argv[0]);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    if (ChangeDirectory(Text{argv[i], static_cast<uint16_t>(strlen(argv[i]))}) != kSuccess) {
      std::fprintf(stderr, "%s: cannot change to %s\n", argv[0], argv[i]);
      return 2;
    }
    RewriteHostList(adding ? HostListForm::kAdding : HostListForm::kRemoving);
  }
  return 0;
}
