// The console device through the Windows console API.
#include "platform/windows/console_host.h"

#include <windows.h>

#include "platform/native/code_page_437.h"

namespace {

constexpr SHORT kColumns = kScreenColumns;
constexpr SHORT kRows = kScreenRows;

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
// Manual-reset event that ends WaitForConsoleKey without a key; null until TakeConsole creates it.
HANDLE wake = nullptr;

// What the console was like before the installer took it.
struct FoundConsole {
  DWORD inputMode;
  DWORD outputMode;
  UINT outputCodePage;
  CONSOLE_CURSOR_INFO cursor;
  CONSOLE_SCREEN_BUFFER_INFO buffer;
  WORD attributeUnderCursor;
};

FoundConsole found;
// 1 while there is a found state to put back; ReleaseConsoleDevice swaps it to 0.
volatile LONG taken = 0;
volatile LONG lent = 0;

// No processed input: Ctrl-C arrives as a key record with character 3, not as a signal.
constexpr DWORD kInstallerInputMode = ENABLE_EXTENDED_FLAGS;
constexpr DWORD kInstallerOutputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The window first shrinks inside what the buffer will be, then the buffer becomes 80x25 and the
// window all of it. A console that cannot (a smaller window) keeps its size.
void ResizeBuffer(COORD size) {
  CONSOLE_SCREEN_BUFFER_INFO now;
  if (!GetConsoleScreenBufferInfo(output, &now)) return;
  if (now.dwSize.X == size.X && now.dwSize.Y == size.Y) return;
  const SHORT width = now.srWindow.Right - now.srWindow.Left + 1;
  const SHORT height = now.srWindow.Bottom - now.srWindow.Top + 1;
  // SMALL_RECT edges are inclusive, hence the minus 1: going to 80x25, a 120x30 window becomes
  // columns 0-79 and rows 0-24, while a 60x20 one keeps its size at the top left.
  SMALL_RECT inside{0, 0, static_cast<SHORT>((width < size.X ? width : size.X) - 1),
                    static_cast<SHORT>((height < size.Y ? height : size.Y) - 1)};
  SetConsoleWindowInfo(output, TRUE, &inside);
  SetConsoleScreenBufferSize(output, size);
  SMALL_RECT whole{0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
  SetConsoleWindowInfo(output, TRUE, &whole);
}

void ShowCursor() {
  CONSOLE_CURSOR_INFO shown = found.cursor;
  shown.bVisible = TRUE;
  // The API accepts sizes from 1 to 100 only, so a 0 in `found` would make the call fail and leave
  // the cursor as it was.
  if (shown.dwSize == 0) shown.dwSize = 25;
  SetConsoleCursorInfo(output, &shown);
}

void SetInstallerModes() {
  SetConsoleMode(input, kInstallerInputMode);
  SetConsoleMode(output, kInstallerOutputMode);
}

void SetFoundModes() {
  SetConsoleMode(input, found.inputMode);
  SetConsoleMode(output, found.outputMode);
}

}  // namespace

// Records the found state before changing any of it. On false no mode or size was touched and
// `taken` is still 0, so a release does nothing; a handle that did open is kept, and
// WaitForKeyBeforeClosing uses it.
bool TakeConsole() {
  input = OpenConsole(L"CONIN$");
  output = OpenConsole(L"CONOUT$");
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) return false;
  if (!GetConsoleMode(input, &found.inputMode) || !GetConsoleMode(output, &found.outputMode) ||
      !GetConsoleScreenBufferInfo(output, &found.buffer))
    return false;
  GetConsoleCursorInfo(output, &found.cursor);
  found.outputCodePage = GetConsoleOutputCP();
  // Read before the buffer is resized, which may leave the cursor's cell behind.
  DWORD read = 0;
  if (!ReadConsoleOutputAttribute(output, &found.attributeUnderCursor, 1,
                                  found.buffer.dwCursorPosition, &read) ||
      read != 1)
    found.attributeUnderCursor = found.buffer.wAttributes;
  wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Set ahead of the first change, so a release from here on puts the found state back.
  taken = 1;
  SetInstallerModes();
  SetConsoleOutputCP(437);
  ResizeBuffer(COORD{kColumns, kRows});
  ShowCursor();
  return true;
}

uint8_t FoundConsoleAttribute() {
  // The low byte holds the foreground and background colours; the flags above it have no place in
  // a cell's attribute.
  return static_cast<uint8_t>(found.attributeUnderCursor);
}

void ReleaseConsoleDevice() {
  // The exchange lets one caller through per TakeConsole, even when two threads release at once.
  if (InterlockedExchange(&taken, 0) == 0) return;
  SetFoundModes();
  SetConsoleOutputCP(found.outputCodePage);
  SetConsoleTextAttribute(output, found.buffer.wAttributes);
  // The found window may reach beyond 80x25, so the buffer gets its size back first. ResizeBuffer
  // leaves the window at the top left; the call after it moves the window to where it was.
  ResizeBuffer(found.buffer.dwSize);
  SetConsoleWindowInfo(output, TRUE, &found.buffer.srWindow);
  ShowCursor();
}

// Only modes, colour and cursor change hands: the buffer stays 80x25 and the output code page 437.
// `lent` is set before the modes change and cleared after they are back, so ConsoleIsLent covers
// both switches.
void LendConsoleDevice(uint8_t attribute) {
  lent = 1;
  SetFoundModes();
  SetConsoleTextAttribute(output, attribute);
  ShowCursor();
}

void ReclaimConsoleDevice() {
  SetInstallerModes();
  // Keys typed while the program ran but not read by it would otherwise reach the installer.
  FlushConsoleInputBuffer(input);
  lent = 0;
}

bool ConsoleIsLent() {
  return lent != 0;
}

void DrawConsoleRows(const TextScreen& screen, uint8_t first, uint8_t last) {
  CHAR_INFO cells[kRows][kColumns];
  for (uint8_t row = first; row <= last; ++row) {
    for (uint8_t column = 0; column < kColumns; ++column) {
      // By the glyph's code point: the code page would pass a control byte on as a control,
      // which a terminal under the console acts on.
      cells[row][column].Char.UnicodeChar =
          static_cast<WCHAR>(CodePointOfGlyph(screen.cells[row][column].glyph));
      cells[row][column].Attributes = screen.cells[row][column].attribute;
    }
  }
  // Block and region start at the same row: for rows 3 to 5, cells[3] to cells[5] go to buffer
  // rows 3 to 5, and the unfilled rest of `cells` is not used.
  SMALL_RECT region{0, first, kColumns - 1, last};
  WriteConsoleOutputW(output, &cells[0][0], COORD{kColumns, kRows}, COORD{0, first}, &region);
}

void PlaceConsoleCursor(uint8_t row, uint8_t column) {
  SetConsoleCursorPosition(output, COORD{column, row});
}

void ReadConsoleCells(TextScreen& screen) {
  CHAR_INFO cells[kRows][kColumns];
  SMALL_RECT region{0, 0, kColumns - 1, kRows - 1};
  if (!ReadConsoleOutputW(output, &cells[0][0], COORD{kColumns, kRows}, COORD{0, 0}, &region))
    return;
  for (uint8_t row = 0; row < kRows; ++row) {
    for (uint8_t column = 0; column < kColumns; ++column) {
      uint8_t glyph = '?';  // a character the PC's screen cannot show
      GlyphOfCodePoint(cells[row][column].Char.UnicodeChar, &glyph);
      screen.cells[row][column].glyph = glyph;
      screen.cells[row][column].attribute = static_cast<uint8_t>(cells[row][column].Attributes);
    }
  }
  CONSOLE_SCREEN_BUFFER_INFO now;
  if (!GetConsoleScreenBufferInfo(output, &now)) return;
  // The buffer may be larger than 80x25, so the position is clamped to keep it a valid index into
  // the cells: row 40 becomes 24, column 100 becomes 79.
  screen.cursorRow =
      static_cast<uint8_t>(now.dwCursorPosition.Y < kRows ? now.dwCursorPosition.Y : kRows - 1);
  screen.cursorColumn = static_cast<uint8_t>(
      now.dwCursorPosition.X < kColumns ? now.dwCursorPosition.X : kColumns - 1);
}

void RingConsoleBell() {
  DWORD written = 0;
  // Processed output, part of the installer's mode, makes this a sound instead of a drawn
  // character.
  WriteConsoleA(output, "\a", 1, &written, nullptr);
}

bool WaitForConsoleKey(ConsoleKey* key) {
  // The lowest signalled index is the one reported, so with `wake` first a wake wins over waiting
  // keys, which stay in the input buffer for a later call.
  const HANDLE waited[2] = {wake, input};
  for (;;) {
    if (WaitForMultipleObjects(2, waited, FALSE, INFINITE) == WAIT_OBJECT_0) {
      ResetEvent(wake);
      return false;
    }
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got) || got == 0) continue;
    // Key releases, mouse, focus and resize records are dropped and the wait goes on.
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    const wchar_t typed = event.uChar.UnicodeChar;
    char byte = 0;
    BOOL unmapped = FALSE;
    *key = ConsoleKey{event.wVirtualKeyCode,   event.wVirtualScanCode, 0, false,
                      event.dwControlKeyState, event.wRepeatCount};
    // Without best fit, a character outside code page 437, such as the euro sign, is not swapped
    // for a lookalike: the key is still returned, with hasCharacter false. An e with acute accent
    // gives 130.
    if (typed != 0 &&
        WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, &typed, 1, &byte, 1, nullptr, &unmapped) ==
            1 &&
        !unmapped) {
      key->character = static_cast<uint8_t>(byte);
      key->hasCharacter = true;
    }
    return true;
  }
}

bool ConsoleIsOwnWindow() {
  DWORD processes[2];
  // The result counts the attached processes even when they do not fit the array, so 1 means this
  // process alone; a failure gives 0 and so false.
  return GetConsoleProcessList(processes, 2) == 1;
}

void WaitForKeyBeforeClosing() {
  static const char kPrompt[] = "Press any key to close this window.";
  // Opens the console itself where TakeConsole did not run or failed, so the prompt does not
  // depend on it.
  const HANDLE in = input != INVALID_HANDLE_VALUE ? input : OpenConsole(L"CONIN$");
  const HANDLE out = output != INVALID_HANDLE_VALUE ? output : OpenConsole(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO now;
  DWORD written = 0;
  if (GetConsoleScreenBufferInfo(out, &now) && now.dwCursorPosition.X != 0)
    WriteConsoleA(out, "\r\n", 2, &written, nullptr);
  WriteConsoleA(out, kPrompt, sizeof kPrompt - 1, &written, nullptr);
  // A key pressed before the prompt appeared must not dismiss it.
  FlushConsoleInputBuffer(in);
  INPUT_RECORD record;
  DWORD got = 0;
  // A failed read also ends the wait, so a console that cannot be read does not hang the program.
  while (ReadConsoleInputW(in, &record, 1, &got) && got == 1)
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
}

void WakeKeyWait() {
  // The event stays set until WaitForConsoleKey resets it, so a wake sent before the wait begins
  // is not lost.
  if (wake != nullptr) SetEvent(wake);
}

void FlushConsoleKeys() {
  FlushConsoleInputBuffer(input);
}
