// What a whole installation is typed with and the entry it adds to the host list.
#pragma once

#include <string>

#include "support/scripted_console.h"

inline const std::string kEntry = "DUSKFANG\\DUSKFANG.EXE /N* /E\r\n`7DuskFang!!\r\n";

// The keys of a whole installation: the host directory, the three answers, the two pauses.
inline KeyScript InstallationKeys(const std::string& hostAnswer,
                                  const std::string& sysOp = "Jo Bloggs",
                                  const std::string& bbs = "The Board",
                                  const std::string& donor = "Ann Other") {
  return Keys(hostAnswer + "\r" + sysOp + "\r" + bbs + "\r" + donor + "\r" + "xy");
}
