// What each console backend gives the shared keyboard and Ctrl-Break logic. Not for the core.
#pragma once

#include <cstdint>

// One key as the PC keyboard delivers it: an extended key has character 0 and its scan code.
struct KeyPress {
  uint8_t character;
  uint8_t scanCode;
};

// The keys that the key readers and the line editor must agree on, by their PC character.
constexpr uint8_t kCtrlCKey = 3;  // also what the Ctrl-Break key gives
constexpr uint8_t kBackspaceKey = 8;
constexpr uint8_t kEnterKey = 13;
constexpr uint8_t kEscKey = 27;

// Waits for the next key. A Ctrl-Break on the way raises the break flag.
KeyPress WaitForKeyPress();

// Drops every key typed ahead.
void DiscardTypeAhead();
