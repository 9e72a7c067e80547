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

struct DosOutcome {
  bool finished = false;  // DOSBox ran the scenario to its end in time
  int status = -1;        // DUSKINST's exit status
  std::string directory;  // the current drive and directory it left, e.g. "C:\LORD\DUSKFANG"
  int cursorRow = -1;     // 0-based, where it left the cursor
  int cursorColumn = -1;
  bool breakVectorKept = false;  // the BIOS Ctrl-Break vector was the same after the run
  std::string standardOutput;
  std::string screen;                    // 80x25 cells, character then attribute
  std::vector<std::string> archiveRuns;  // one line per run of the stand-in DUSKZIP.EXE
};

// Runs DUSKINST.EXE from `startDirectory` (e.g. "\LORD") with these keys. When `baseline` is
// set, the stand-in archive is first run there directly, so its free memory is on record.
DosOutcome RunInstaller(const DosTree& tree, const std::string& startDirectory,
                        const std::string& keys, bool baseline = false);

// Screen rows count from 1, columns from 1, as the screen tables of the dialogue do.
std::string ScreenRow(const DosOutcome& outcome, int row);
int AttributeAt(const DosOutcome& outcome, int row, int column);
