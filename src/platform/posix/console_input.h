// The terminal console's input: the terminal's bytes gathered until they make a whole key, and
// the terminal's answers (an OSC string, a cursor report while a query is unanswered) taken out
// of them whenever they come, so they are never keys. A terminal that hung up ends the program
// with exit status 255.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/posix/keyboard_decoder.h"

// True when input is gathered, waiting up to the time given for the first byte.
bool AwaitInput(int timeoutMilliseconds);

// The key at the front of the gathered input, waiting briefly for the rest of a begun sequence;
// `produced` is false when the bytes there made no key or an answer.
DecodedKey TakeKey();

// Bytes typed that went elsewhere unread (to a started program), gathered again as if just typed,
// in front of what comes later; what does not fit is dropped.
void KeepTypedAhead(const uint8_t* bytes, size_t count);

// Drops the input the terminal holds and the input gathered.
void DiscardInput();

// Asks the terminal where its cursor is (0-based); false when it does not answer in time, and at
// once, unasked, while an earlier query is still unanswered. Keys typed meanwhile are kept.
bool AskCursorPosition(uint8_t* row, uint8_t* column);
