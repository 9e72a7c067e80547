// A fresh temporary tree for each disk test, mapped as drive D: and made current.
#include "services/disk_tree.h"

#include <unistd.h>

#include <climits>

#include "platform/backend.h"
#include "support/dos_code_output.h"
#include "support/drive_mapping.h"

void DiskTest::SetUp() {
  ResetDrivesForTest();
  MapDriveForTest('D', tree.root.c_str());
  ASSERT_EQ(ChangeDirectory(TextOf("D:")), kSuccess);
}

void DiskTest::TearDown() {
  ASSERT_EQ(chdir("/"), 0);
  ResetDrivesForTest();
}

void DiskTest::WriteHostScript(const std::string& relative, const std::string& body) const {
  tree.WriteFile(relative, "#!/bin/sh\n" + body + "\n");
  tree.SetExecutable(relative);
}

std::string WorkingDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}
