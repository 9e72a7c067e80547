// The Windows stop role's services for the other roles.
#pragma once

// The console's Ctrl-C or Ctrl-Break, on the control handler's thread: the break flag raised and
// a waiting key read woken.
void BreakFromConsole();

// From a delete until the rename that may follow it, a console close waits before it ends the
// program, so the old list is never gone without the new one named. Released by the rename, by
// the next delete, or at the end.
void HoldEnds();
void ReleaseEnds();
