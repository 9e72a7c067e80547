#include "dos/dos_box.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 80;

// Everything DOSBox 0.74 needs to run headless and quickly: no window, no sound devices.
const char kSettings[] = R"([sdl]
output=surface
[dosbox]
memsize=16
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

// DOSBox's own command interpreter is Z:\COMMAND.COM; the installer runs \COMMAND.COM of the
// current drive, so the scenario puts a copy at C:\.
std::string Autoexec(const DosTree& tree, const std::string& startDirectory, bool baseline) {
  std::ostringstream lines;
  lines << "mount c \"" << tree.files.Path("c") << "\"\r\n"
        << "mount d \"" << tree.files.Path("d") << "\"\r\n"
        << "c:\r\n"
        << "copy z:\\command.com c:\\ > nul\r\n"
        << "\\KEYFEED.COM \\KEYS.BIN\r\n"
        << "cd " << startDirectory << "\r\n";
  if (baseline) lines << "\\RECORD.COM DUSKZIP.EXE\r\n";
  lines << "\\RECORD.COM DUSKINST.EXE > \\OUT.TXT\r\n"
        << "exit\r\n";
  return lines.str();
}

// "status 0 ending 0 cursor 8,49 directory C:\LORD break-vector kept"
void ReadResult(const std::string& text, DosOutcome& outcome) {
  std::istringstream in(text);
  std::string label, ending, cursor, vectorState;
  in >> label >> outcome.status >> label >> ending >> label >> cursor >> label >>
      outcome.directory >> label >> vectorState;
  const auto comma = cursor.find(',');
  if (!in || comma == std::string::npos) return;
  outcome.cursorRow = std::stoi(cursor.substr(0, comma));
  outcome.cursorColumn = std::stoi(cursor.substr(comma + 1));
  outcome.breakVectorKept = vectorState == "kept";
  outcome.finished = true;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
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

}  // namespace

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

DosOutcome RunInstaller(const DosTree& tree, const std::string& startDirectory,
                        const std::string& keys, bool baseline) {
  CopyTool(tree, "KEYFEED.COM");
  CopyTool(tree, "RECORD.COM");
  PutFile(OnDriveC(tree, "KEYS.BIN"), keys);
  const std::string settings = tree.files.Path("dosbox.conf");
  PutFile(settings, kSettings + Autoexec(tree, startDirectory, baseline));
  const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 " DOSBOX
                              " -conf '" +
                              settings + "' -exit >'" + tree.files.Path("dosbox.log") + "' 2>&1";
  DosOutcome outcome;
  if (std::system(command.c_str()) != 0) return outcome;
  ReadResult(Recorded(tree, "RESULT.TXT"), outcome);
  outcome.standardOutput = Recorded(tree, "OUT.TXT");
  outcome.screen = Recorded(tree, "SCREEN.BIN");
  outcome.archiveRuns = LinesOf(Recorded(tree, "ZIPLOG.TXT"));
  return outcome;
}

std::string ScreenRow(const DosOutcome& outcome, int row) {
  std::string text;
  for (int column = 0; column < kColumns; ++column) {
    const size_t at = ((row - 1) * kColumns + column) * 2;
    if (at < outcome.screen.size()) text += outcome.screen[at];
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

int AttributeAt(const DosOutcome& outcome, int row, int column) {
  const size_t at = ((row - 1) * kColumns + (column - 1)) * 2 + 1;
  return at < outcome.screen.size() ? static_cast<unsigned char>(outcome.screen[at]) : -1;
}
