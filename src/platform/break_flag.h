// The Ctrl-Break flag between the handler that raises it (backend.h: RaiseBreak) and the console
// that acts on it (ActOnBreak). It calls nothing, so every backend file may raise it.
#pragma once

// Set by RaiseBreak; read through BreakRaised, cleared through TakeBreak. Relaxed atomic loads and
// stores: a signal or interrupt handler or another thread may raise it, and nothing else is handed
// over with it.
extern bool breakRaised;

// True while a break is raised; the flag stays (a key wait ends on it, ActOnBreak then acts).
inline bool BreakRaised() {
  return __atomic_load_n(&breakRaised, __ATOMIC_RELAXED);
}

// True when a break was raised since the last call; clears the flag.
inline bool TakeBreak() {
  if (!__atomic_load_n(&breakRaised, __ATOMIC_RELAXED)) return false;
  __atomic_store_n(&breakRaised, false, __ATOMIC_RELAXED);
  return true;
}
