// The list rewrite over DOS's 128-byte text buffer, which copies the list line by line with
// checks of its own: every file call of it made to fail in turn, and the run-error location the
// report names. run_error_location_test.cpp has the whole jobs over the product's buffer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fault/disk_fault_switch.h"
#include "install/host_list.h"
#include "install/text_file.h"
#include "support/as_text.h"
#include "support/installation.h"
#include "support/run_error_output.h"
#include "support/temp_tree.h"

namespace {

static_assert(!kCopiesWholeRuns);

// The rewrite with its `call`th call failing with 5 (none for 0), in a child whose standard
// output goes to REPORT in the tree; a rewrite that ends leaves the count of its calls in CALLS.
std::string RunFailing(HostListForm form, const std::string& list, uint32_t call,
                       const TempTree& tree) {
  tree.WriteFile("3RDPARTY.DAT", list);
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    std::freopen(tree.Path("REPORT").c_str(), "w", stdout);
    if (ChangeDirectory(AsText(tree.DosPath())) != kSuccess) _exit(100);
    SetDiskFaultForTest(call, kAccessDenied);
    RewriteHostList(form);
    WriteFileBytes(tree.Path("CALLS"), std::to_string(DiskCallsForTest()));
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return tree.ReadFile("REPORT");
}

// The location each call of the rewrite stops at when it fails, in the order of the calls.
std::vector<std::string> LocationsOf(HostListForm form, const std::string& list) {
  TempTree counted;
  EXPECT_EQ(RunFailing(form, list, 0, counted), "");
  const uint32_t calls = std::stoul(counted.ReadFile("CALLS"));
  std::vector<std::string> locations;
  for (uint32_t call = 1; call <= calls; ++call) {
    TempTree tree;
    const std::string report = RunFailing(form, list, call, tree);
    if (!IsRunErrorReport(report, NumberOf(kAccessDenied))) {
      locations.push_back("report \"" + report + "\"");
    } else {
      locations.push_back(report.substr(report.find(" at ") + 4, 9));
    }
  }
  return locations;
}

// The calls of the rewrite around the copy have the locations of the whole jobs; the copy's own
// calls stop at its five checks, each met somewhere in a list of lines longer and shorter than
// a piece, and at no other.
TEST(ListRewriteLocationTest, EachCheckOfTheLineByLineCopyNamesItsOwnLocation) {
  std::string list;
  for (int line = 0; line < 4; ++line)
    list += "MOD" + std::to_string(line) + "\\RUN.EXE /N*\r\n" + std::string(200 + 37 * line, 'x') +
            "\r\n";
  const std::vector<std::string> before = {"0004:0001", "0004:0002"};  // open, create
  const std::vector<std::string> after = {
      "0004:000B", "0004:000B", "0004:000C", "0004:000D", "0004:000E",  // closes, delete, rename
  };
  const std::set<std::string> copy = {
      "0004:0004",  // AtTextEnd
      "0004:0005",  // ReadTextPiece: a line's first piece
      "0004:0006",  // WriteTextPiece: a piece of a longer line
      "0004:0007",  // ReadTextPiece: its next piece
      "0004:0008",  // WriteTextLine: its last piece
  };
  for (HostListForm form : {HostListForm::kAdding, HostListForm::kRemoving}) {
    SCOPED_TRACE(form == HostListForm::kAdding ? "adding" : "removing");
    const std::vector<std::string> locations =
        LocationsOf(form, form == HostListForm::kAdding ? list : kEntry + list);
    ASSERT_GT(locations.size(), before.size() + after.size());
    EXPECT_EQ(std::vector<std::string>(locations.begin(), locations.begin() + 2), before);
    EXPECT_EQ(std::vector<std::string>(locations.end() - 5, locations.end()), after);
    const std::set<std::string> copied(locations.begin() + 2, locations.end() - 5);
    if (form == HostListForm::kAdding) {
      EXPECT_EQ(copied, copy);
    } else {
      EXPECT_TRUE(std::includes(copy.begin(), copy.end(), copied.begin(), copied.end()));
    }
  }
}

}  // namespace
