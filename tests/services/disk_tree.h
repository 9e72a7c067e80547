// A fresh temporary tree for each disk test, mapped as drive D: and made current; it is removed
// with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/as_text.h"
#include "support/temp_tree.h"

class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A shell script that the kernel starts by its first line.
  void WriteHostScript(const std::string& relative, const std::string& body) const;

  TempTree tree;
};

// The process's working directory.
std::string WorkingDirectory();
