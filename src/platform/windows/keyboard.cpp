// The keyboard role on the Windows console: key records become PC keys; a key held down and
// repeated gives each repetition. Ctrl-C typed is a key with character 3 and a Ctrl-Break, as
// DOS notices it at a read; a Ctrl-Break signalled by the console wakes the wait instead.
#include "platform/backend.h"
#include "platform/windows/console_host.h"
#include "platform/windows/keyboard_keys.h"

namespace {

KeyPress repeated;
uint16_t repeatsLeft = 0;

}  // namespace

KeyPress WaitForKeyPress() {
  if (repeatsLeft > 0) {
    --repeatsLeft;
    return repeated;
  }
  ConsoleKey key;
  KeyPress pressed;
  for (;;) {
    if (!WaitForConsoleKey(&key)) return KeyPress{kCtrlCKey, 0};
    if (PcKeyOf(key, &pressed)) break;
  }
  if (pressed.character == kCtrlCKey) {
    RaiseBreak();
    return pressed;
  }
  repeated = pressed;
  repeatsLeft = key.repeat > 1 ? key.repeat - 1 : 0;
  return pressed;
}

void DiscardTypeAhead() {
  repeatsLeft = 0;
  FlushConsoleKeys();
}
