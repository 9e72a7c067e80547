#include "platform/posix/console_input.h"

#include <time.h>

#include <cstring>

#include "platform/backend.h"
#include "platform/posix/console_charset.h"
#include "platform/posix/console_terminal.h"

namespace {

constexpr int kSequenceWaitMilliseconds = 50;
constexpr int kAnswerMilliseconds = 500;
// Between two bytes of a begun cursor report, which may come at 110 baud or slower.
constexpr int kReportByteMilliseconds = 300;
constexpr uint8_t kHangUpStatus = 255;
constexpr size_t kGatheredCapacity = 256;

uint8_t gathered[kGatheredCapacity];
size_t gatheredCount = 0;
// Cursor queries sent and not answered yet: while there are any, a cursor report is an answer.
unsigned unansweredQueries = 0;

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

// The gathered bytes from the front on begin a cursor report "ESC [ row ; column R" and have not
// ended it yet.
bool CursorAnswerBegun() {
  if (gatheredCount == 0 || gathered[0] != 0x1B) return false;
  if (gatheredCount >= 2 && gathered[1] != '[') return false;
  size_t separators = 0;
  for (size_t i = 2; i < gatheredCount; ++i) {
    const uint8_t byte = gathered[i];
    const bool digit = byte >= '0' && byte <= '9';
    const bool separator = byte == ';' && separators == 0 && i > 2;
    if (!digit && !separator) return false;
    if (separator) ++separators;
  }
  return true;
}

// Takes out the cursor report at `at`, if one stands there, as the answer to a query.
bool TakeCursorAnswerAt(size_t at, unsigned* row, unsigned* column) {
  size_t length;
  if (!CursorAnswerAt(at, &length, row, column)) return false;
  Remove(at, length);
  if (unansweredQueries > 0) --unansweredQueries;
  return true;
}

bool TakeCursorAnswer(unsigned* row, unsigned* column) {
  for (size_t at = 0; at < gatheredCount; ++at)
    if (TakeCursorAnswerAt(at, row, column)) return true;
  return false;
}

// The length of the OSC string "ESC ] ... " ended by BEL or ST (ESC \\) at the front, or 0
// while its end has not come.
size_t OscStringLength() {
  for (size_t i = 2; i < gatheredCount; ++i) {
    if (gathered[i] == 0x07) return i + 1;
    if (gathered[i] == 0x1B && i + 1 < gatheredCount && gathered[i + 1] == '\\') return i + 2;
  }
  return 0;
}

int MillisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                          (now.tv_nsec - start.tv_nsec) / 1000000);
}

// Takes out the OSC string at the front, waited for to its end half a second from its start at
// most; what was gathered by then goes with it, what comes later is keys.
void TakeOscString() {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  size_t length;
  while ((length = OscStringLength()) == 0 && gatheredCount < kGatheredCapacity) {
    const int left = kAnswerMilliseconds - MillisecondsSince(start);
    if (left <= 0) break;
    Gather(left);
  }
  Remove(0, length != 0 ? length : gatheredCount);
}

// Takes out an answer of the terminal that stands at the front, late or not: an OSC string, or a
// cursor report while a query is unanswered. False when the front holds none.
bool TakeAnswerAtFront() {
  if (gatheredCount < 2 || gathered[0] != 0x1B) return false;
  if (gathered[1] == ']') {
    TakeOscString();
    return true;
  }
  unsigned row, column;
  return unansweredQueries != 0 && TakeCursorAnswerAt(0, &row, &column);
}

// How long to wait for the next byte of what the front begins: a begun cursor report, while a
// query is unanswered, as long as a slow link takes for a byte.
int NextByteWait() {
  return unansweredQueries != 0 && CursorAnswerBegun() ? kReportByteMilliseconds
                                                       : kSequenceWaitMilliseconds;
}

// Waits for the answer to a cursor query; keys typed meanwhile stay gathered.
bool AwaitCursorAnswer(uint8_t* row, uint8_t* column) {
  unsigned answerRow, answerColumn;
  int quietSpells = 0;
  while (quietSpells < kAnswerMilliseconds / kSequenceWaitMilliseconds) {
    if (!Gather(kSequenceWaitMilliseconds)) ++quietSpells;
    if (!TakeCursorAnswer(&answerRow, &answerColumn)) continue;
    if (answerRow == 0 || answerColumn == 0) return false;
    *row = static_cast<uint8_t>(answerRow > 255 ? 255 : answerRow - 1);
    *column = static_cast<uint8_t>(answerColumn > 255 ? 255 : answerColumn - 1);
    return true;
  }
  return false;
}

// A character of an 8-bit set at the front: its glyph, or no key where code page 437 has none.
DecodedKey TakeEightBitCharacter() {
  uint8_t glyph;
  const bool known = GlyphOfLocaleByte(gathered[0], &glyph);
  Remove(0, 1);
  return DecodedKey{1, known, KeyPress{glyph, 0}};
}

}  // namespace

bool AwaitInput(int timeoutMilliseconds) {
  return gatheredCount > 0 || Gather(timeoutMilliseconds);
}

DecodedKey TakeKey() {
  bool final = false;
  for (;;) {
    if (TakeAnswerAtFront()) return DecodedKey{0, false, KeyPress{0, 0}};
    if (EightBitCharacterSet() && gathered[0] >= 0x80) return TakeEightBitCharacter();
    const DecodedKey decoded = DecodeKey(gathered, gatheredCount, final);
    if (decoded.consumed != 0) {
      Remove(0, decoded.consumed);
      return decoded;
    }
    final = !Gather(NextByteWait());
  }
}

void KeepTypedAhead(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count && gatheredCount < kGatheredCapacity; ++i)
    gathered[gatheredCount++] = bytes[i];
}

void DiscardInput() {
  FlushTerminalInput();
  gatheredCount = 0;
}

bool AskCursorPosition(uint8_t* row, uint8_t* column) {
  // A terminal that has not answered the last query is not waited for again: it may never answer.
  if (unansweredQueries != 0) return false;
  ++unansweredQueries;
  WriteToTerminal("\x1b[6n", 4);
  return AwaitCursorAnswer(row, column);
}
