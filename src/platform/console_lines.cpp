// Line output for every console backend: the text, then CR LF, through the backend's WriteText.
#include "platform/console.h"

void WriteLine(Text text) {
  WriteText(text);
  WriteText(TextOf("\r\n"));
}
