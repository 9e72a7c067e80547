// Keys from the terminal, as the terminal console's input gathers and decodes them. Ctrl-C
// raises the break flag; a Ctrl-Break raised meanwhile (SIGINT) ends the wait, and a continue
// from a stop is acted on while waiting.
#include "platform/backend.h"
#include "platform/break_flag.h"
#include "platform/posix/console_input.h"
#include "platform/posix/console_screen.h"

namespace {

constexpr int kBreakCheckMilliseconds = 100;

}  // namespace

KeyPress WaitForKeyPress() {
  for (;;) {
    while (!AwaitInput(kBreakCheckMilliseconds)) {
      // The break is acted on by the key reader, as after any key.
      if (BreakRaised()) return KeyPress{kCtrlCKey, 0};
      ActOnContinue();
    }
    const DecodedKey decoded = TakeKey();
    if (!decoded.produced) continue;
    if (decoded.key.character == kCtrlCKey) RaiseBreak();
    return decoded.key;
  }
}

// The terminal's bytes typed ahead and the ones gathered.
void DiscardTypeAhead() {
  DiscardInput();
}
