// The screen of a dialogue's result, from the reports its child sent.
#include <cstring>

#include "support/dialogue_run.h"

void TakeLastScreen(const std::string& screenBytes, DialogueResult& result) {
  const size_t reports = screenBytes.size() / sizeof(ScreenReport);
  result.screenReported = reports > 0;
  if (reports == 0) return;
  ScreenReport last;
  std::memcpy(&last, screenBytes.data() + (reports - 1) * sizeof(ScreenReport), sizeof last);
  result.screen = last.screen;
  result.screenClears = last.clears;
}
