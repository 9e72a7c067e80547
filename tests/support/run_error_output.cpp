/*
 * Builds a pattern for the one expected report and matches the whole output against it.
 */
#include "support/run_error_output.h"

#include <cstdio>
#include <regex>

bool IsRunErrorReport(const std::string& output, int code, const std::string& location) {
  // Room for three digits and the NUL: 5 becomes "005".
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03d", code);
  const std::string anyLocation = "[0-9A-F]{4}:[0-9A-F]{4}";
  const std::regex report(std::string("Runtime error ") + digits + " at " +
                          (location.empty() ? anyLocation : location) + "\\.\r\n");
  return std::regex_match(output, report);
}
