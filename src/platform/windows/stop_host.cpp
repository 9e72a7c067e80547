// Error mode, console control events and the process's end through the Windows API. The control
// handler runs on a thread of its own: it only raises the break flag and wakes the key read, or,
// for a close, hands the console back and ends the program.
#include "platform/windows/stop_host.h"

#include <windows.h>

#include "platform/windows/console_host.h"

// The contract's (backend.h), which <windows.h> keeps out of this file.
extern "C" void RaiseBreak();

namespace {

constexpr uint8_t kEndedStatus = 255;

UINT foundErrorMode = 0;
SRWLOCK ends = SRWLOCK_INIT;
bool endsHeld = false;

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // While a started program runs, the break is the program's.
      if (!ConsoleIsLent()) {
        RaiseBreak();
        WakeKeyWait();
      }
      return TRUE;
    default:  // close, log-off, shut-down
      AcquireSRWLockExclusive(&ends);
      ReleaseConsoleDevice();
      ExitProcess(kEndedStatus);
  }
}

void WriteAll(DWORD standard, const char* bytes, uint16_t length) {
  const HANDLE handle = GetStdHandle(standard);
  DWORD written = 0;
  while (length > 0 && handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         WriteFile(handle, bytes, length, &written, nullptr) && written > 0) {
    bytes += written;
    length = static_cast<uint16_t>(length - written);
  }
}

}  // namespace

void TakeOverHostErrors() {
  foundErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

void HandBackHostErrors() {
  SetErrorMode(foundErrorMode);
}

void HoldEnds() {
  if (endsHeld) return;
  AcquireSRWLockExclusive(&ends);
  endsHeld = true;
}

void ReleaseEnds() {
  if (!endsHeld) return;
  endsHeld = false;
  ReleaseSRWLockExclusive(&ends);
}

void WriteStandardOutput(const char* bytes, uint16_t length) {
  WriteAll(STD_OUTPUT_HANDLE, bytes, length);
}

void WriteStandardError(const char* bytes, uint16_t length) {
  WriteAll(STD_ERROR_HANDLE, bytes, length);
}

void ExitProcessWith(uint8_t status) {
  ExitProcess(status);
}
