// "Hit Any Key", and the one key it waits for.
#include "install/key_pause.h"

#include "platform/console.h"

void WaitForKey() {
  SetTextColour(Palette::kBrightWhite);
  WriteLine(TextOf(""));
  WriteLine(TextOf("Hit Any Key"));
  ReadKeyChar();
  SetTextColour(Palette::kCyan);
}
