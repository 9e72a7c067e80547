#include "platform/console_break.h"

#include "platform/backend.h"
#include "platform/console.h"

namespace {

constexpr uint8_t kBreakStatus = 255;

volatile bool breakRaised = false;

}  // namespace

void RaiseBreak() {
  breakRaised = true;
}

void ActOnBreak() {
  if (!breakRaised) return;
  breakRaised = false;
  DiscardTypeAhead();
  WriteText(TextOf("^C\r\n"));
  EndProgram(kBreakStatus);
}
