// Runs DUSKINST.EXE in a headless DOSBox on a temporary host tree: drive C: and D: are
// directories of the tree, keys come from a script through the keyboard BIOS, and the test
// helpers record the exit status, the screen and the memory left for the started archive.
#pragma once

#include <string>
#include <vector>

#include "support/temp_tree.h"

// A fresh temporary tree holding c/ (drive C:) and d/ (drive D:), removed at the end.
struct DosTree {
  TempTree files;
  DosTree();
};

// The host path of a file or directory on drive C:, e.g. "LORD/3RDPARTY.DAT".
std::string OnDriveC(const DosTree& tree, const std::string& path);
// Writes the file, making the directories it needs first.
void PutFile(const std::string& path, const std::string& bytes);

// The delivered files in a host directory on drive C: (e.g. "LORD"): DUSKINST.EXE, the stand-in
// DUSKZIP.EXE, and MOVE.BAT, which stands in for the MOVE command that DOSBox lacks.
void DeliverInstaller(const DosTree& tree, const std::string& hostDirectory);

// Keys as int 16h delivers them: each typed byte is a character with scan code 0; an extended
// key is character 0 with its scan code; CtrlBreak() is what a PC stores for Ctrl-Break.
std::string Typed(const std::string& characters);
std::string ExtendedKey(unsigned char scanCode);
std::string GreyKey(unsigned char scanCode);  // the cursor block: E0h and the scan code
std::string CtrlBreak();

// What one run of the stand-in DUSKZIP.EXE found; memory in paragraphs.
struct ArchiveRun {
  long freeParagraphs = 0;         // the largest block DOS could still give
  long starterParagraphs = 0;      // the block of the program that started it
  long environmentParagraphs = 0;  // the block of that program's environment
  std::string vectors;             // int 23h, 24h and 1Bh: "SSSS:OOOO,SSSS:OOOO,SSSS:OOOO"
  std::string directory;           // current drive and directory, e.g. "C:\LORD\DUSKFANG"
};

struct DosOutcome {
  bool finished = false;  // DOSBox ran the scenario to its end in time
  int status = -1;        // DUSKINST's exit status
  std::string directory;  // the current drive and directory it left, e.g. "C:\LORD\DUSKFANG"
  int cursorRow = -1;     // 0-based, where it left the cursor
  int cursorColumn = -1;
  std::string vectorsBefore;  // int 23h, 24h and 1Bh before DUSKINST started, as ArchiveRun's
  bool vectorsKept = false;   // all three were the same after the run
  std::string standardOutput;
  std::string screen;                   // 80x25 cells, character then attribute
  std::vector<ArchiveRun> archiveRuns;  // one per run of the stand-in DUSKZIP.EXE
  long stackUntouched = -1;  // bytes of DUSKINST's painted stack it never reached; -1: not found
  int videoMode = -1;        // the video mode it left (int 10h, 0Fh)
  bool keysLeft = false;     // a key of the scenario was still waiting when it ended
};

// The bytes at the bottom of DUSKINST's stack (above the start-up code it lies on) that no run
// may reach: its margin. A run that came closer is not finished (a line on standard error says so).
constexpr long kStackMargin = 2048;

// The stack's figures into the outcome; a run that reached into the margin is not finished.
void CheckStack(const std::string& memory, DosOutcome& outcome);

// How a run is set up beyond the tree and the keys.
struct DosSetUp {
  bool baseline = false;        // the stand-in archive first runs directly, its memory on record
  std::string faults;           // orders for the resident FAULTS.COM (see dos_faults.S); "": none
  bool standInCommand = false;  // C:\COMMAND.COM is the stand-in archive, not DOSBox's shell
  std::string screenBefore;     // SCREEN.COM's argument (see screen_before.S); "": not run
};

// True when this test run uses DOSBox-X (DOS_EMULATOR=dosbox-x), not DOSBox.
bool OnDosBoxX();

struct OldProcessorOutcome {
  bool finished = false;
  bool statusOne = false;  // the exit status was 1, as a batch file's ERRORLEVEL tells
  std::string standardOutput;
};

// Runs DUSKINST.EXE directly on an older processor ("8086", "286"; DOSBox-X only).
OldProcessorOutcome RunOnOldProcessor(const DosTree& tree, const std::string& processor,
                                      const std::string& startDirectory);

DosSetUp WithBaseline();
DosSetUp WithFaults(const std::string& orders);
DosSetUp WithStandInCommand();
DosSetUp WithScreenBefore(const std::string& screen);

// Runs DUSKINST.EXE from `startDirectory` (e.g. "\LORD") with these keys.
DosOutcome RunInstaller(const DosTree& tree, const std::string& startDirectory,
                        const std::string& keys, const DosSetUp& setUp = {});

// FAULTS.COM orders: a device error with this number on calls of `function` whose name ends in
// `name`, the call then failed with `failureCode` or, when `callGoesOn`, carried out all the same.
std::string DeviceErrorOrders(unsigned char function, unsigned char number, const std::string& name,
                              unsigned short failureCode, bool callGoesOn = false);
// A device error with this number where DOS allows no "fail": the handler's "fail" becomes
// "abort", and DOS ends the program itself.
std::string AbortOrders(unsigned char function, unsigned char number, const std::string& name);
// DOS answers the version question with this version once a program named `name` has started.
std::string OldDosOrders(unsigned char major, unsigned char minor, const std::string& name);
// Functions 0Eh and 19h come back with the carry flag set.
std::string CarrySetOrders();

// RECORD.COM's RESULT.TXT into the outcome (finished once it could be read), and the lines
// that the stand-in DUSKZIP.EXE appended to ZIPLOG.TXT.
void ReadResult(const std::string& text, DosOutcome& outcome);
std::vector<ArchiveRun> ReadArchiveRuns(const std::string& text);

// Screen rows count from 1, columns from 1, as the screen tables of the dialogue do.
std::string ScreenRow(const DosOutcome& outcome, int row);
// 0 for a character, -1 for an attribute past the recorded screen.
unsigned char CharacterAt(const DosOutcome& outcome, int row, int column);
int AttributeAt(const DosOutcome& outcome, int row, int column);
