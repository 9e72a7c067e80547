#include "platform/console_break.h"

#include "platform/backend.h"
#include "platform/console.h"

namespace {

constexpr uint8_t kBreakStatus = 255;

// Relaxed atomic loads and stores: a signal or interrupt handler or another thread may raise it,
// and nothing else is handed over with it.
bool breakRaised = false;

}  // namespace

void RaiseBreak() {
  __atomic_store_n(&breakRaised, true, __ATOMIC_RELAXED);
}

void ActOnBreak() {
  if (!__atomic_load_n(&breakRaised, __ATOMIC_RELAXED)) return;
  __atomic_store_n(&breakRaised, false, __ATOMIC_RELAXED);
  DiscardTypeAhead();
  WriteText(TextOf("^C\r\n"));
  EndProgram(kBreakStatus);
}
