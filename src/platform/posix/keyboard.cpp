// Keys from the terminal: input bytes gathered until they make a whole key. Ctrl-C raises the
// break flag; a Ctrl-Break raised meanwhile (SIGINT) is acted on while waiting. A terminal that
// hung up ends the program with exit status 255.
#include "platform/posix/keyboard.h"

#include <cstddef>
#include <cstring>

#include "platform/backend.h"
#include "platform/console_break.h"
#include "platform/posix/keyboard_decoder.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminal_handover.h"

namespace {

constexpr int kBreakCheckMilliseconds = 100;
constexpr int kSequenceWaitMilliseconds = 50;
constexpr int kCursorAnswerMilliseconds = 500;
constexpr uint8_t kHangUpStatus = 255;
constexpr size_t kGatheredCapacity = 256;

uint8_t gathered[kGatheredCapacity];
size_t gatheredCount = 0;

// Takes `count` gathered bytes out at `at`.
void Remove(size_t at, size_t count) {
  std::memmove(gathered + at, gathered + at + count, gatheredCount - at - count);
  gatheredCount -= count;
}

// Gathers one more byte; false when none came in time.
bool Gather(int timeoutMilliseconds) {
  const int byte = ReadTerminalByte(timeoutMilliseconds);
  if (byte == kTerminalGone) EndProgram(kHangUpStatus);
  if (byte == kNoByte || gatheredCount == kGatheredCapacity) return false;
  gathered[gatheredCount++] = static_cast<uint8_t>(byte);
  return true;
}

DecodedKey DecodeGathered() {
  DecodedKey decoded = DecodeKey(gathered, gatheredCount, false);
  while (decoded.consumed == 0)
    decoded = DecodeKey(gathered, gatheredCount, !Gather(kSequenceWaitMilliseconds));
  Remove(0, decoded.consumed);
  return decoded;
}

// The answer "ESC [ row ; column R" at `at`, if the gathered bytes hold it there.
bool CursorAnswerAt(size_t at, size_t* length, unsigned* row, unsigned* column) {
  if (at + 1 >= gatheredCount || gathered[at] != 0x1B || gathered[at + 1] != '[') return false;
  unsigned values[2] = {0, 0};
  int index = 0;
  for (size_t i = at + 2; i < gatheredCount; ++i) {
    const uint8_t byte = gathered[i];
    if (byte >= '0' && byte <= '9' && values[index] < 10000) {
      values[index] = values[index] * 10 + (byte - '0');
    } else if (byte == ';' && index == 0) {
      index = 1;
    } else if (byte == 'R' && index == 1) {
      *length = i + 1 - at;
      *row = values[0];
      *column = values[1];
      return true;
    } else {
      return false;
    }
  }
  return false;
}

// The answer to the background query, "ESC ] 11 ; rgb:R/G/B" and ST (ESC \\) or BEL, each colour
// in 1 to 4 hex digits. Gives its length at `at`, or 0; `light` tells the background's kind.
size_t BackgroundAnswerAt(size_t at, bool* light) {
  static constexpr char kStart[] = "\x1b]11;rgb:";
  constexpr size_t kStartLength = sizeof kStart - 1;
  if (gatheredCount - at < kStartLength || std::memcmp(gathered + at, kStart, kStartLength) != 0)
    return 0;
  uint32_t colours[3] = {0, 0, 0};
  size_t i = at + kStartLength;
  for (int colour = 0; colour < 3; ++colour) {
    if (colour > 0 && (i == gatheredCount || gathered[i++] != '/')) return 0;
    unsigned digits = 0;
    for (; i < gatheredCount && digits < 4; ++i, ++digits) {
      const uint8_t c = gathered[i] | 0x20;
      const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (value < 0) break;
      colours[colour] = colours[colour] * 16 + static_cast<uint32_t>(value);
    }
    if (digits == 0) return 0;
    // Scaled to 16 bits whatever the digits, e.g. "f" and "ffff" both full.
    const uint32_t full = (1u << (4 * digits)) - 1;
    colours[colour] = colours[colour] * 0xFFFF / full;
  }
  size_t end;
  if (i < gatheredCount && gathered[i] == 0x07)
    end = i + 1;
  else if (i + 1 < gatheredCount && gathered[i] == 0x1B && gathered[i + 1] == '\\')
    end = i + 2;
  else
    return 0;
  // Light when its luminance (Rec. 709 weights) is above half.
  const uint64_t luminance = 2126ull * colours[0] + 7152ull * colours[1] + 722ull * colours[2];
  *light = luminance > 5000ull * 0xFFFF;
  return end - at;
}

void TakeBackgroundAnswer(bool* light) {
  for (size_t at = 0; at < gatheredCount; ++at) {
    const size_t length = BackgroundAnswerAt(at, light);
    if (length == 0) continue;
    Remove(at, length);
    return;
  }
}

bool TakeCursorAnswer(unsigned* row, unsigned* column) {
  for (size_t at = 0; at < gatheredCount; ++at) {
    size_t length;
    if (!CursorAnswerAt(at, &length, row, column)) continue;
    Remove(at, length);
    return true;
  }
  return false;
}

// Waits for the answer to a cursor query; keys typed meanwhile stay gathered.
bool AwaitCursorAnswer(uint8_t* row, uint8_t* column) {
  unsigned answerRow, answerColumn;
  int quietSpells = 0;
  while (quietSpells < kCursorAnswerMilliseconds / kSequenceWaitMilliseconds) {
    if (!Gather(kSequenceWaitMilliseconds)) ++quietSpells;
    if (!TakeCursorAnswer(&answerRow, &answerColumn)) continue;
    if (answerRow == 0 || answerColumn == 0) return false;
    *row = static_cast<uint8_t>(answerRow > 255 ? 255 : answerRow - 1);
    *column = static_cast<uint8_t>(answerColumn > 255 ? 255 : answerColumn - 1);
    return true;
  }
  return false;
}

}  // namespace

KeyPress WaitForKeyPress() {
  for (;;) {
    while (gatheredCount == 0) {
      Gather(kBreakCheckMilliseconds);
      ActOnBreak();
      ActOnContinue();
    }
    const DecodedKey decoded = DecodeGathered();
    if (!decoded.produced) continue;
    if (decoded.key.character == kCtrlCKey) RaiseBreak();
    return decoded.key;
  }
}

// The terminal's bytes typed ahead and the ones gathered here.
void DiscardTypeAhead() {
  FlushTerminalInput();
  gatheredCount = 0;
}

bool AskCursorPosition(uint8_t* row, uint8_t* column) {
  WriteToTerminal("\x1b[6n", 4);
  return AwaitCursorAnswer(row, column);
}

bool AskBackgroundAndCursor(bool* light, uint8_t* row, uint8_t* column) {
  // The background query first: a terminal answers in order, so its answer, if any, has come
  // by the time the cursor's has.
  static constexpr char kQueries[] = "\x1b]11;?\x1b\\\x1b[6n";
  WriteToTerminal(kQueries, sizeof kQueries - 1);
  const bool answered = AwaitCursorAnswer(row, column);
  *light = false;
  TakeBackgroundAnswer(light);
  return answered;
}
