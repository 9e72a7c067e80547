// Text and line output for every console backend: the backend's ShowText, then the break check.
#include "platform/console.h"
#include "platform/console_break.h"

void WriteText(Text text) {
  ShowText(text.bytes, text.length);
  ActOnBreak();
}

void WriteLine(Text text) {
  WriteText(text);
  WriteText(TextOf("\r\n"));
}
