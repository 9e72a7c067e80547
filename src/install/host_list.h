// The module entry and the rewrite of the host module list 3RDPARTY.DAT in the current
// directory: copied line by line through 3RDPARTY.TMP, which then replaces it.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"

// The module entry: two lines, always written together and in this order.
inline constexpr Text ModuleCommandLine = TextOf("DUSKFANG\\DUSKFANG.EXE /N* /E");
inline constexpr Text ModuleTitleLine = TextOf("`7DuskFang!!");

enum class HostListForm : uint8_t {
  kAdding,    // every line copied, the module entry appended
  kRemoving,  // every line equal to an entry line dropped
};

// Any failing disk operation stops the program with a run error.
void RewriteHostList(HostListForm form);
