#include "platform/posix/terminal_handover.h"

#include "platform/posix/console.h"
#include "platform/posix/terminal.h"

// Saves the cursor around the scroll region reset (which homes it), then plain colours and a
// visible cursor. Only write and tcsetattr: both async-signal-safe.
void ReleaseTerminal() {
  static constexpr char kReset[] =
      "\x1b"
      "7\x1b[r\x1b"
      "8\x1b[0m\x1b[?25h";
  if (!InRawMode()) return;
  WriteToTerminal(kReset, sizeof kReset - 1);
  LeaveRawMode();
}

void ReclaimTerminal() {
  EnterRawMode();
  ResumeTerminalScreen();
}
