// The layer's side of the program's ends, beyond what backend.h declares.
#pragma once

// Every signal that can be held waits from here until released, then acts as it always does; for
// the moment between the delete of a file and the rename that takes its place. Releasing without
// a hold does nothing.
void HoldSignals();
void ReleaseHeldSignals();
