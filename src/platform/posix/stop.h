// The layer's side of the program's ends, beyond what backend.h declares.
#pragma once

// SIGTERM, SIGHUP and SIGINT wait from here until released, then act as they always do; for the
// moment between the delete of a file and the rename that takes its place.
void HoldTerminationSignals();
void ReleaseTerminationSignals();
