#include "platform/console_break.h"

#include "platform/backend.h"
#include "platform/break_flag.h"

namespace {

constexpr uint8_t kBreakStatus = 255;

}  // namespace

// The echo goes to the screen directly: through WriteText it would come back here.
void ActOnBreak() {
  if (!TakeBreak()) return;
  DiscardTypeAhead();
  const Text echo = TextOf("^C\r\n");
  ShowText(echo.bytes, echo.length);
  EndProgram(kBreakStatus);
}
