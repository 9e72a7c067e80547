// DUSKINST.EXE on a real DOS kernel: FreeDOS booted under QEMU from a copy of the test floppy,
// its CONFIG.SYS and AUTOEXEC.BAT rewritten so that the scenario starts at once, the host tree on
// a second floppy with FreeCOM as its \COMMAND.COM. Keys go through QEMU's own keyboard (QMP
// send-key, so the BIOS sees them as real keys, Ctrl-Break included), the screen is read from
// video memory, our OFF.COM ends the machine and the floppies are read back with mtools.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "dos/dos_box.h"
#include "support/temp_tree.h"

// Why the FreeDOS scenarios cannot run here (no image, no QEMU, no mtools), or "" when they can.
std::string FreeDosMissing();

struct FreeDosSetUp {
  bool withMove = true;             // our MOVE.COM on the PATH
  bool hostWriteProtected = false;  // the host floppy's write protection on
  bool baseline = false;            // the stand-in archive first runs directly, as in DOSBox
  std::string startDirectory = "\\LORD";
};

// One machine. `host` is the tree put on the host floppy B: (e.g. host/LORD/3RDPARTY.DAT is
// B:\LORD\3RDPARTY.DAT); fill it before StartFreeDos. Its QEMU, if still running, is killed when
// the machine goes.
struct FreeDosMachine {
  TempTree files;
  std::string host;
  pid_t qemu = -1;
  int qmp = -1;

  FreeDosMachine();
  FreeDosMachine(const FreeDosMachine&) = delete;
  FreeDosMachine& operator=(const FreeDosMachine&) = delete;
  ~FreeDosMachine();
};

// Puts DUSKINST.EXE, the stand-in DUSKZIP.EXE and, when asked, the host list of the fixtures into
// B:\LORD.
void DeliverToHostFloppy(const FreeDosMachine& machine, bool withHostList);
// Puts a file on the host floppy, e.g. "LORD/DUSKFANG/DUSKFANG.CFG".
void PutOnHostFloppy(const FreeDosMachine& machine, const std::string& path,
                     const std::string& bytes);

// Makes both floppies and boots; false when QEMU could not be started or spoken to.
bool StartFreeDos(FreeDosMachine& machine, const FreeDosSetUp& setUp);

// The 80x25 cells as video memory holds them now, character then attribute.
std::string ScreenNow(FreeDosMachine& machine);
// Waits until `text` shows somewhere on the screen; false after `seconds`.
bool WaitForText(FreeDosMachine& machine, const std::string& text, int seconds = 20);

// Waits until the machine's own clock (the BIOS's timer ticks, 18.2 a second) has gone on by
// `ticks` from now; false after `seconds`.
bool WaitForMachineTicks(FreeDosMachine& machine, uint32_t ticks, int seconds = 20);

// Types these characters on QEMU's keyboard, one key (with Shift where it needs it) each.
void Type(FreeDosMachine& machine, const std::string& characters);
void PressCtrlBreak(FreeDosMachine& machine);
void EjectHostFloppy(FreeDosMachine& machine);

// Waits for OFF.COM to end the machine (killing QEMU after `seconds`), then reads what RECORD.COM
// left on the boot floppy and what the stand-in archive left on the host floppy. `finished` only
// when the machine ended itself and the record could be read.
DosOutcome FinishFreeDos(FreeDosMachine& machine, int seconds = 40);

// A file of the host floppy after the run, e.g. "LORD/3RDPARTY.DAT"; "" when it is not there.
bool OnHostFloppy(const FreeDosMachine& machine, const std::string& path);
std::string HostFloppyFile(const FreeDosMachine& machine, const std::string& path);
