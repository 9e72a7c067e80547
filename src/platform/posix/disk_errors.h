// What a host call gives, and the one translation of it into DOS result codes.
#pragma once

#include <cerrno>

#include "platform/dos_codes.h"

// A host call's outcome: kNone, or the host's error number (errno). A type of its own, so the
// layer above the host calls neither reads the number nor takes it for a DOS code: it tests the
// few conditions named here and hands any other to DosCodeOf.
enum class HostError : int {
  kNone = 0,
  kNoEntry = ENOENT,
  kExists = EEXIST,
  kRefused = EACCES,  // also what the trust rule gives an entry it refuses
  kLinkLoop = ELOOP,  // also a link the layer will not follow
};

// The error number a host call met, for the files that make host calls.
constexpr HostError HostErrorOf(int number) {
  return static_cast<HostError>(number);
}

// The DOS code for a host error; unknown numbers become kGeneralFailure. A full disk gives
// kDiskFull, which the layer reports where no short write can show it.
DosCode DosCodeOf(HostError error);
