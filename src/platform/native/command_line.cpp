/*
 * Grows the last word until a blank ends it; a blank after an empty word adds nothing.
 */
#include "platform/native/command_line.h"

std::vector<std::string> WordsOf(Text commandLine) {
  std::vector<std::string> words(1);
  for (uint16_t i = 0; i < commandLine.length; ++i) {
    char c = commandLine.bytes[i];
    if (c != ' ' && c != '\t')
      words.back().push_back(c);
    else if (!words.back().empty())
      words.emplace_back();
  }
  // Left empty by a trailing blank or an empty line.
  if (words.back().empty()) words.pop_back();
  return words;
}
