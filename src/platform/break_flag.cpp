/*
 * Stores the flag; raises before the next TakeBreak merge into one.
 */
#include "platform/break_flag.h"

#include "platform/backend.h"

bool breakRaised = false;

void RaiseBreak() {
  __atomic_store_n(&breakRaised, true, __ATOMIC_RELAXED);
}
