// The DOS backend's side of the takeover of DOS's device-error and Ctrl-C handling and of the
// BIOS Ctrl-Break vector.
#pragma once

// Puts back every vector that TakeOverErrorHandling took, DOS's handlers in force again, at an
// end and while a started program runs; harmless when none was taken.
void HandBackErrorHandling();

// After a started program: the installer's handlers in force again, if they were before.
void ResumeErrorHandling();
