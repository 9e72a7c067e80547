// The Windows console device, seen without <windows.h>: its handles, its modes as found and as
// the installer wants them, the screen buffer's cells and the key records.
#pragma once

#include <cstdint>

#include "platform/text_screen.h"

// Opens the console's own input and screen buffer (not the standard handles, which may be
// redirected), saves what it finds and takes it: no echo, no line input, Ctrl-C as a key, an
// 80x25 buffer, code page 437 output. False when the process has no console.
bool TakeConsole();

// The attribute under the cursor as found (the console's writing colour where it tells none),
// for the starting colour.
uint8_t FoundConsoleAttribute();

// Hands back the modes, code page, buffer size and cursor as found, the cursor shown. Once only,
// whichever thread comes first; later calls do nothing.
void ReleaseConsoleDevice();

// For a started program: the modes as found, the cursor shown, the colour `attribute`.
void LendConsoleDevice(uint8_t attribute);
// After it: the installer's modes again.
void ReclaimConsoleDevice();
// True between the two.
bool ConsoleIsLent();

// Writes the rows [first, last] of `screen` into the buffer and puts the cursor where it is.
void DrawConsoleRows(const TextScreen& screen, uint8_t first, uint8_t last);
void PlaceConsoleCursor(uint8_t row, uint8_t column);
// Reads the buffer's 80x25 cells and cursor into `screen`, as a started program left them.
void ReadConsoleCells(TextScreen& screen);
void RingConsoleBell();

// True when no other process shares the console: the program was given a window of its own
// (started from Explorer, say), which closes when it ends.
bool ConsoleIsOwnWindow();
// Says that a key closes the window, on a line of its own, and waits for a key typed after it.
void WaitForKeyBeforeClosing();

// One key-down record as the console delivers it; `character` is the code page 437 byte of the
// typed character, `hasCharacter` false when there is none or it has no such byte.
struct ConsoleKey {
  uint16_t virtualKey;
  uint16_t scanCode;
  uint8_t character;
  bool hasCharacter;
  uint32_t controlState;
  uint16_t repeat;
};

// Waits for the next key-down record. False when WakeKeyWait came first.
bool WaitForConsoleKey(ConsoleKey* key);
// Makes a waiting (or the next) WaitForConsoleKey return false; safe from any thread.
void WakeKeyWait();
// Drops every record typed ahead.
void FlushConsoleKeys();
