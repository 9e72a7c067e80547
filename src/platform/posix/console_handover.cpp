#include "platform/posix/console_handover.h"

#include <errno.h>
#include <signal.h>

#include <cstdio>

#include "platform/backend.h"
#include "platform/posix/console_terminal.h"

namespace {

// From LendConsole until the terminal is taken again: its modes are the saved ones (unless the
// started program changed them), but the scroll region is still the screen's.
volatile sig_atomic_t lent = 0;

// xterm's mode 1036: Meta (Alt) sends ESC in front of the key, as the key decoder expects. The
// modes another program may have left on that change what keys send are saved and reset: cursor
// keys and keypad in application mode (1, 66, ESC >), mouse reports (1000-1003), bracketed paste
// (2004); the kitty keyboard protocol's flags are pushed as 0.
constexpr char kTake[] =
    "\x1b[?1036s\x1b[?1036h"
    "\x1b[?1;66;1000;1002;1003;2004s\x1b[?1;66;1000;1002;1003;2004l"
    "\x1b>\x1b[>0u";
// Those modes as found (the kitty flags popped), and the Meta mode as found.
constexpr char kGiveModesBack[] = "\x1b[<u\x1b[?1;66;1000;1002;1003;2004r\x1b[?1036r";
// The scroll region reset; that homes the cursor, so it is saved around it.
constexpr char kResetScrollRegion[] =
    "\x1b"
    "7\x1b[r\x1b"
    "8";
// Plain colours and a visible cursor.
constexpr char kPlain[] = "\x1b[0m\x1b[?25h";

// The bytes that put the cursor on a line of its own at an end, after the scroll region is reset;
// its length is 0 while it is written, so a handler never writes half of it.
char endPlace[24];
volatile sig_atomic_t endPlaceLength = 0;

// False when the terminal refused raw mode (errno tells).
bool Take() {
  if (!EnterRawMode()) return false;
  lent = 0;
  WriteToTerminal(kTake, sizeof kTake - 1);
  return true;
}

}  // namespace

void TakeTerminal() {
  OpenTerminal();
  if (!Take()) RefuseTerminal(errno);
}

void RetakeTerminal() {
  // Still raw after SIGSTOP, when the shell may have set its own modes: only those again.
  if (InRawMode())
    EnterRawMode();
  else
    Take();
}

// Only write and tcsetattr: both async-signal-safe.
void ReleaseConsole() {
  if (!InRawMode() && !lent) return;
  // While lent, the modes are given back already.
  if (!lent) WriteToTerminal(kGiveModesBack, sizeof kGiveModesBack - 1);
  WriteToTerminal(kResetScrollRegion, sizeof kResetScrollRegion - 1);
  WriteToTerminal(kPlain, sizeof kPlain - 1);
  if (!lent) WriteToTerminal(endPlace, static_cast<size_t>(endPlaceLength));
  LeaveRawMode();
  lent = 0;
}

void LendConsole() {
  if (!InRawMode()) return;
  WriteToTerminal(kGiveModesBack, sizeof kGiveModesBack - 1);
  WriteToTerminal(kPlain, sizeof kPlain - 1);
  LeaveRawMode();
  lent = 1;
}

void KeepEndBelowRow(unsigned row) {
  endPlaceLength = 0;
  if (row == 0) return;
  const int length = std::snprintf(endPlace, sizeof endPlace, "\x1b[%u;1H\r\n", row);
  endPlaceLength = length;
}
