// A fresh temporary directory for each disk test, mapped as drive D: and made current; it is
// removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/bounded_text.h"

class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host path of `relative` inside the tree ("" is the tree itself).
  std::string Host(const std::string& relative = "") const;
  void MakeHostDirectory(const std::string& relative) const;
  void WriteHostFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadHostFile(const std::string& relative) const;
  bool HostExists(const std::string& relative) const;
  void SetReadOnly(const std::string& relative) const;
  // A shell script that the kernel starts by its first line.
  void WriteHostScript(const std::string& relative, const std::string& body) const;

  std::string root;
};

// The process's working directory.
std::string WorkingDirectory();

// A view of a std::string as a Text; the string must outlive it.
inline Text AsText(const std::string& bytes) {
  return Text{bytes.data(), static_cast<uint16_t>(bytes.size())};
}
