#include "dos/dos_box.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 80;

// Where a cell (rows and columns from 1) starts in the recorded screen: character, attribute.
size_t CellOffset(int row, int column) {
  return ((row - 1) * kColumns + (column - 1)) * 2;
}

// Everything DOSBox 0.74 and DOSBox-X need to run headless and quickly: no window, no sound
// devices. (A memsize line stops DOSBox-X of the npm package at once; 16 MB is the default.)
const char kSettings[] = R"([sdl]
output=surface
[cpu]
cycles=max
[mixer]
nosound=true
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[midi]
mpu401=none
mididevice=none
[autoexec]
)";

// DOSBox mounts the tree's host directories; DOSBox-X, run by dosbox_x.js, its copies of them in
// its own file tree.
std::string MountLines(const DosTree& tree) {
  if (OnDosBoxX()) return "mount c C\r\nmount d D\r\n";
  return "mount c \"" + tree.files.Path("c") + "\"\r\nmount d \"" + tree.files.Path("d") + "\"\r\n";
}
std::string EndLine() {
  return OnDosBoxX() ? "echo END-OF-DOS-RUN\r\n" : "exit\r\n";
}

// DOSBox's own command interpreter is Z:\COMMAND.COM; the installer runs \COMMAND.COM of the
// current drive, so the scenario puts a copy at C:\.
std::string Autoexec(const DosTree& tree, const std::string& startDirectory,
                     const DosSetUp& setUp) {
  std::ostringstream lines;
  lines << MountLines(tree) << "c:\r\n";
  if (!setUp.standInCommand) lines << "copy z:\\command.com c:\\ > nul\r\n";
  lines << "\\KEYFEED.COM \\KEYS.BIN\r\n";
  if (!setUp.faults.empty()) lines << "\\FAULTS.COM \\FAULTS.BIN\r\n";
  lines << "cd " << startDirectory << "\r\n";
  if (setUp.baseline) lines << "\\RECORD.COM DUSKZIP.EXE\r\n";
  if (!setUp.screenBefore.empty()) lines << "\\SCREEN.COM " << setUp.screenBefore << "\r\n";
  lines << "\\RECORD.COM DUSKINST.EXE > \\OUT.TXT\r\n" << EndLine();
  return lines.str();
}

// What the emulator printed, for the test's output when a run did not finish.
void ShowEmulatorLog(const DosTree& tree) {
  const std::string log = tree.files.Path("dosbox.log");
  std::cerr << "The emulator printed:\n" << (PathExists(log) ? FileBytes(log) : "(nothing)\n");
}

// Runs the emulator of this test run on the tree with these settings; false when it failed or
// took too long. DOSBox-X of the npm package now and then breaks down in a WebAssembly trap
// (dosbox_x.js exits with 2); such a run left no result and the tree as it was (it is written
// back only after a whole run), so it is started again, up to five times in all. A run that
// failed otherwise, did not end in time or ended is never repeated.
bool RunEmulator(const DosTree& tree, const std::string& settings) {
  const std::string file = tree.files.Path("dosbox.conf");
  PutFile(file, settings);
  const std::string log = " >>'" + tree.files.Path("dosbox.log") + "' 2>&1";
  if (!OnDosBoxX())
    return std::system(("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 " DOSBOX
                        " -conf '" +
                        file + "' -exit" + log)
                           .c_str()) == 0;
  const std::string command = std::string(NODE " " DOSBOX_X_RUNNER " " EMULATORS_DIST " '") +
                              tree.files.Path("") + "' '" + file + "'" + log;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int status = std::system(command.c_str());
    if (status == 0) return true;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 2) return false;
    std::cerr << "DOSBox-X broke down (see its log below should the run not finish); once more\n";
  }
  return false;
}

void CopyTool(const DosTree& tree, const char* name) {
  fs::copy_file(fs::path(DOS_TOOLS) / name, OnDriveC(tree, name),
                fs::copy_options::overwrite_existing);
}

// What the run left in `name` at C:\; "" for a file it never wrote.
std::string Recorded(const DosTree& tree, const std::string& name) {
  const std::string path = OnDriveC(tree, name);
  return PathExists(path) ? FileBytes(path) : "";
}

// The word the start-up paints the stack with, 5AA5h, as it lies in memory.
const std::string kPaint = "\xA5\x5A";

// What RECORD.COM's MEMORY.BIN holds of DUSKINST's painted stack: the bytes from its bottom that
// still hold the paint; -1 when DUSKINST.EXE's image is not in it, or it ended before the paint.
long UntouchedStack(const std::string& memory) {
  const std::string image = FileBytes(DUSKINST_EXE);
  const std::string start = image.substr(0, 64);
  // The image lies 100h into the program's block, which starts on a paragraph.
  for (size_t at = 0; at + image.size() < memory.size(); at += 16) {
    if (memory.compare(at, start.size(), start) != 0) continue;
    // A run that ended in its start-up checks never painted it.
    const size_t bottom = at + image.size();
    if (memory.find(kPaint, bottom) == std::string::npos) return -1;
    size_t word = bottom;
    while (word + 1 < memory.size() && memory.compare(word, 2, kPaint) == 0) word += 2;
    return static_cast<long>(word - bottom);
  }
  return -1;
}

}  // namespace

// "status 0 ending 0 cursor 8,49 directory C:\LORD vectors F000:0001,F000:0002,F000:0003 kept
// mode 3 typed-ahead none"
void ReadResult(const std::string& text, DosOutcome& outcome) {
  std::istringstream in(text);
  std::string label, ending, cursor, vectorState;
  in >> label >> outcome.status >> label >> ending >> label >> cursor >> label >>
      outcome.directory >> label >> outcome.vectorsBefore >> vectorState;
  const auto comma = cursor.find(',');
  if (!in || comma == std::string::npos) return;
  outcome.cursorRow = std::stoi(cursor.substr(0, comma));
  outcome.cursorColumn = std::stoi(cursor.substr(comma + 1));
  outcome.vectorsKept = vectorState == "kept";
  if (in >> label >> outcome.videoMode && label != "mode") outcome.videoMode = -1;
  std::string typedAhead;
  in >> label >> typedAhead;
  outcome.keysLeft = typedAhead == "waiting";
  outcome.finished = true;
}

// "38168 1522 10 F000:0001,F000:0002,F000:0003 C:\LORD" per line.
std::vector<ArchiveRun> ReadArchiveRuns(const std::string& text) {
  std::vector<ArchiveRun> runs;
  std::istringstream in(text);
  for (ArchiveRun run; in >> run.freeParagraphs >> run.starterParagraphs >>
                       run.environmentParagraphs >> run.vectors >> run.directory;)
    runs.push_back(run);
  return runs;
}

bool OnDosBoxX() {
  const char* emulator = std::getenv("DOS_EMULATOR");
  return emulator != nullptr && std::string(emulator) == "dosbox-x";
}

DosTree::DosTree() {
  files.MakeDirectory("c");
  files.MakeDirectory("d");
}

std::string OnDriveC(const DosTree& tree, const std::string& path) {
  return tree.files.Path("c/" + path);
}

void PutFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  WriteFileBytes(path, bytes);
}

// DOSBox's command interpreter knows COPY and DEL but no MOVE; as it runs a batch file of the
// current directory for an unknown command, MOVE.BAT in the host directory does the move.
void DeliverInstaller(const DosTree& tree, const std::string& hostDirectory) {
  PutFile(OnDriveC(tree, hostDirectory + "/DUSKINST.EXE"), FileBytes(DUSKINST_EXE));
  PutFile(OnDriveC(tree, hostDirectory + "/DUSKZIP.EXE"), FileBytes(DOS_TOOLS "/DUSKZIP.EXE"));
  PutFile(OnDriveC(tree, hostDirectory + "/MOVE.BAT"),
          "@echo off\r\ncopy %1 %2 > nul\r\ndel %1\r\n");
}

std::string Typed(const std::string& characters) {
  std::string words;
  for (char c : characters) words += std::string{c, '\0'};
  return words;
}

std::string ExtendedKey(unsigned char scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

std::string GreyKey(unsigned char scanCode) {
  return std::string{static_cast<char>(0xE0), static_cast<char>(scanCode)};
}

std::string CtrlBreak() {
  return std::string(2, '\0');
}

void CheckStack(const std::string& memory, DosOutcome& outcome) {
  outcome.stackUntouched = UntouchedStack(memory);
  if (outcome.stackUntouched < 0 || outcome.stackUntouched >= kStackMargin) return;
  std::cerr << "DUSKINST.EXE's stack came within " << outcome.stackUntouched
            << " bytes of its bottom, inside its margin of " << kStackMargin << "\n";
  outcome.finished = false;
}

DosOutcome RunInstaller(const DosTree& tree, const std::string& startDirectory,
                        const std::string& keys, const DosSetUp& setUp) {
  CopyTool(tree, "KEYFEED.COM");
  CopyTool(tree, "RECORD.COM");
  PutFile(OnDriveC(tree, "KEYS.BIN"), keys);
  if (!setUp.faults.empty()) {
    CopyTool(tree, "FAULTS.COM");
    PutFile(OnDriveC(tree, "FAULTS.BIN"), setUp.faults);
  }
  if (!setUp.screenBefore.empty()) CopyTool(tree, "SCREEN.COM");
  if (setUp.standInCommand)
    fs::copy_file(fs::path(DOS_TOOLS) / "DUSKZIP.EXE", OnDriveC(tree, "COMMAND.COM"),
                  fs::copy_options::overwrite_existing);
  DosOutcome outcome;
  if (RunEmulator(tree, kSettings + Autoexec(tree, startDirectory, setUp)))
    ReadResult(Recorded(tree, "RESULT.TXT"), outcome);
  if (!outcome.finished) {
    ShowEmulatorLog(tree);
    return outcome;
  }
  outcome.standardOutput = Recorded(tree, "OUT.TXT");
  outcome.screen = Recorded(tree, "SCREEN.BIN");
  outcome.archiveRuns = ReadArchiveRuns(Recorded(tree, "ZIPLOG.TXT"));
  CheckStack(Recorded(tree, "MEMORY.BIN"), outcome);
  return outcome;
}

OldProcessorOutcome RunOnOldProcessor(const DosTree& tree, const std::string& processor,
                                      const std::string& startDirectory) {
  const std::string settings = std::string(kSettings).replace(
      std::string(kSettings).find("[cpu]\n"), 6, "[cpu]\ncore=normal\ncputype=" + processor + "\n");
  const std::string autoexec = MountLines(tree) + "c:\r\ncd " + startDirectory +
                               "\r\nDUSKINST.EXE > \\OUT.TXT\r\n"
                               "if errorlevel 1 echo at least 1 > \\LEVEL1.TXT\r\n"
                               "if errorlevel 2 echo at least 2 > \\LEVEL2.TXT\r\n" +
                               EndLine();
  OldProcessorOutcome outcome;
  if (!RunEmulator(tree, settings + autoexec)) {
    ShowEmulatorLog(tree);
    return outcome;
  }
  outcome.finished = true;
  // A batch file redirects output even when its IF fails: each level has a file of its own,
  // and an empty one means below that level.
  outcome.statusOne = Recorded(tree, "LEVEL1.TXT").rfind("at least 1", 0) == 0 &&
                      Recorded(tree, "LEVEL2.TXT").empty();
  outcome.standardOutput = Recorded(tree, "OUT.TXT");
  return outcome;
}

DosSetUp WithBaseline() {
  DosSetUp setUp;
  setUp.baseline = true;
  return setUp;
}

DosSetUp WithFaults(const std::string& orders) {
  DosSetUp setUp;
  setUp.faults = orders;
  return setUp;
}

DosSetUp WithStandInCommand() {
  DosSetUp setUp;
  setUp.standInCommand = true;
  return setUp;
}

DosSetUp WithScreenBefore(const std::string& screen) {
  DosSetUp setUp;
  setUp.screenBefore = screen;
  return setUp;
}

std::string DeviceErrorOrders(unsigned char function, unsigned char number, const std::string& name,
                              unsigned short failureCode, bool callGoesOn) {
  return std::string{1,
                     static_cast<char>(function),
                     static_cast<char>(number),
                     static_cast<char>(callGoesOn),
                     static_cast<char>(failureCode & 0xFF),
                     static_cast<char>(failureCode >> 8)} +
         name + '\0';
}

std::string AbortOrders(unsigned char function, unsigned char number, const std::string& name) {
  return std::string{1, static_cast<char>(function), static_cast<char>(number), 2, 0, 0} + name +
         '\0';
}

std::string OldDosOrders(unsigned char major, unsigned char minor, const std::string& name) {
  return std::string{2, static_cast<char>(major), static_cast<char>(minor), 0, 0, 0} + name + '\0';
}

std::string CarrySetOrders() {
  return std::string("\3\0\0\0\0\0\0", 7);
}

std::string ScreenRow(const DosOutcome& outcome, int row) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    const size_t at = CellOffset(row, column);
    if (at < outcome.screen.size()) text += outcome.screen[at];
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

unsigned char CharacterAt(const DosOutcome& outcome, int row, int column) {
  const size_t at = CellOffset(row, column);
  return at < outcome.screen.size() ? outcome.screen[at] : 0;
}

int AttributeAt(const DosOutcome& outcome, int row, int column) {
  const size_t at = CellOffset(row, column) + 1;
  return at < outcome.screen.size() ? static_cast<unsigned char>(outcome.screen[at]) : -1;
}
