// A dialogue scenario's child whose set-up failed: it says what on standard error and on the
// scenario's standard output once that is set (the parent keeps a passing child's standard
// error to itself), then ends with the set-up status, 253.
#pragma once

#include <string>

[[noreturn]] void ChildSetupFailed(const std::string& what);
