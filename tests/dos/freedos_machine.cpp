/*
 * Makes two floppy images with mtools, boots QEMU from the first and drives the machine through a
 * QMP socket: keys go in as commands, and screen and clock come out as dumps of its memory. The
 * FreeDosMachine carries the shared state: the temporary files, the QEMU process and the socket,
 * each of the last two -1 while there is none. The host tree must be filled before StartFreeDos,
 * which copies it into an image. Results are read from the images once QEMU has ended.
 */
#include "dos/freedos_machine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "dos/dos_host.h"

namespace fs = std::filesystem;

namespace {

// The device ends QEMU with twice the value written plus one: 0x10 * 2 + 1 = 33. That differs from
// 0, an ordinary exit, and from 1, QEMU's own failure.
constexpr int kQemuEndedByOff = 33;  // OFF.COM's value 10h, as isa-debug-exit makes it

// The floppy's own memory set-up (the kernel high, through HIMEM) without its boot menu and
// pause: the kernel's F5/F8 keys and its delay off, FreeCOM as the shell.
const char kConfigSys[] =
    "SWITCHES=/N /F\r\nDOS=HIGH\r\nDEVICE=A:\\FDOS\\HIMEM.EXE\r\nFILES=20\r\nBUFFERS=20\r\n"
    "SHELL=A:\\COMMAND.COM /E:512 /P\r\n";

std::string AutoexecBat(const FreeDosSetUp& setUp) {
  std::string lines = "@echo off\r\n";
  // Either way the PATH is one directory: A:\BIN holds just the MOVE.COM that MakeBootFloppy puts
  // there.
  lines += setUp.withMove ? "set PATH=A:\\BIN\r\n" : "set PATH=A:\\FDOS\r\n";
  lines += "B:\r\ncd " + setUp.startDirectory + "\r\n";
  if (setUp.baseline) lines += "A:\\RECORD.COM DUSKZIP.EXE\r\n";
  lines += "A:\\RECORD.COM DUSKINST.EXE > A:\\OUT.TXT\r\nA:\\OFF.COM\r\n";
  return lines;
}

// For the shell that Run starts: spaces and backslashes pass unchanged. The text must hold no
// single quote, since none is escaped.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// mtools on an image: "mcopy", "mmd", ... with these arguments.
bool OnImage(const char* tool, const std::string& image, const std::string& arguments) {
  // The arguments go in as they are, so callers quote each path themselves and can leave a
  // wildcard for the shell.
  return Run(std::string(tool) + " -i " + Quoted(image) + " " + arguments);
}

// A file of a floppy image, by its path there ("A/B.TXT"); "" when it is not there.
std::string ImageFile(const FreeDosMachine& machine, const std::string& image,
                      const std::string& path) {
  // Each read uses this one name, so the last copy goes first; otherwise a failed mcopy could hand
  // back the bytes of an earlier file.
  const std::string copy = machine.files.Path("read-back");
  fs::remove(copy);
  if (!OnImage(MCOPY, machine.files.Path(image), "-n " + Quoted("::" + path) + " " + Quoted(copy)))
    return "";
  return FileBytes(copy);
}

// With -o mcopy replaces a file of that name without asking, as is needed for the start files the
// floppy may already have.
bool PutOnImage(const std::string& image, const std::string& file, const std::string& path) {
  return OnImage(MCOPY, image, "-o " + Quoted(file) + " " + Quoted("::" + path));
}

// The boot floppy: a copy of the image with our start files and helpers; FreeCOM also goes to
// the host tree as its \COMMAND.COM.
bool MakeBootFloppy(const FreeDosMachine& machine, const FreeDosSetUp& setUp) {
  const std::string boot = machine.files.Path("boot.img");
  fs::copy_file(FREEDOS_IMAGE, boot);
  // copy_file takes the permissions over too, so a read-only image would give a copy that mcopy
  // cannot write.
  fs::permissions(boot, fs::perms::owner_read | fs::perms::owner_write);
  WriteFileBytes(machine.files.Path("CONFIG.SYS"), kConfigSys);
  WriteFileBytes(machine.files.Path("AUTOEXEC.BAT"), AutoexecBat(setUp));
  // The chain stops at the first failure. Its last step copies out of the floppy into the host
  // tree, so it has to run before MakeHostFloppy packs that tree.
  bool made = PutOnImage(boot, machine.files.Path("CONFIG.SYS"), "CONFIG.SYS") &&
              PutOnImage(boot, machine.files.Path("AUTOEXEC.BAT"), "AUTOEXEC.BAT") &&
              PutOnImage(boot, DOS_TOOLS "/RECORD.COM", "RECORD.COM") &&
              PutOnImage(boot, DOS_TOOLS "/OFF.COM", "OFF.COM") &&
              OnImage(MCOPY, boot, "-n ::COMMAND.COM " + Quoted(machine.host + "/COMMAND.COM"));
  if (made && setUp.withMove)
    made = OnImage(MMD, boot, "::BIN") && PutOnImage(boot, DOS_TOOLS "/MOVE.COM", "BIN/MOVE.COM");
  return made;
}

bool MakeHostFloppy(const FreeDosMachine& machine) {
  const std::string image = machine.files.Path("host.img");
  return OnImage(MFORMAT, image, "-C -f 1440 ::") &&
         OnImage(MCOPY, image, "-s " + Quoted(machine.host) + "/* ::");
}

pid_t StartQemu(const FreeDosMachine& machine, const FreeDosSetUp& setUp) {
  const std::string boot =
      "file=" + machine.files.Path("boot.img") + ",if=floppy,index=0,format=raw";
  // The id is the name by which EjectHostFloppy addresses this drive.
  std::string host =
      "file=" + machine.files.Path("host.img") + ",if=floppy,index=1,format=raw,id=host";
  if (setUp.hostWriteProtected) host += ",readonly=on";
  // With wait=off the machine boots without waiting for a client; ConnectQmp joins while it is
  // already running.
  const std::string qmp = "unix:" + machine.files.Path("qmp.socket") + ",server=on,wait=off";
  std::vector<std::string> arguments = {
      QEMU,          "-display", "none",
      "-nodefaults", "-vga",     "std",
      "-m",          "16",       "-accel",
      "tcg",         "-boot",    "a",
      "-drive",      boot,       "-drive",
      host,          "-device",  "isa-debug-exit,iobase=0xf4,iosize=0x04",
      "-qmp",        qmp};
  // These pointers lead into the strings of `arguments`, which must stay unchanged until the
  // spawn. The closing null ends the list.
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string log = machine.files.Path("qemu.log");
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in the order added: standard error can join the log only after standard output
  // has been opened on it.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, QEMU, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// QMP: one command line out, then lines in (events passed over) up to its answer.
std::string Ask(FreeDosMachine& machine, const std::string& command) {
  const std::string line = command + "\n";
  // Without MSG_NOSIGNAL, writing to a QEMU that has already ended would raise SIGPIPE and kill
  // the test program.
  if (send(machine.qmp, line.data(), line.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(line.size()))
    return "";
  std::string answer;
  char c;
  // Reading byte by byte takes nothing beyond the answer's line, so the rest stays in the socket
  // for the next call. The read blocks; when QEMU closes the socket the result is "".
  while (read(machine.qmp, &c, 1) == 1) {
    if (c != '\n') {
      answer += c;
      continue;
    }
    // An error counts as an answer too, so a caller that needs success looks for "return" itself.
    // QEMU's greeting has neither word and is passed over like an event.
    if (answer.find("\"return\"") != std::string::npos ||
        answer.find("\"error\"") != std::string::npos)
      return answer;
    answer.clear();
  }
  return "";
}

bool ConnectQmp(FreeDosMachine& machine) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = machine.files.Path("qmp.socket");
  // The path must leave room for its closing zero, which the zeroed address already supplies.
  if (path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  // The socket is there only once QEMU has made it: up to 100 tries 50 ms apart, about 5 seconds
  // of waiting, each with a fresh socket.
  for (int attempt = 0; attempt < 100; ++attempt) {
    machine.qmp = socket(AF_UNIX, SOCK_STREAM, 0);
    // QMP takes no other command before qmp_capabilities, so the connection counts only when that
    // has succeeded.
    if (connect(machine.qmp, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
      return Ask(machine, R"({"execute":"qmp_capabilities"})").find("\"return\"") !=
             std::string::npos;
    close(machine.qmp);
    machine.qmp = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// QEMU's name of the key that gives this character, and whether it needs Shift.
struct KeyName {
  std::string name;
  bool shift;
};

// Follows the US keyboard: 'B' gives "b" with Shift, ':' gives "semicolon" with Shift. A character
// without an entry throws, so a scenario that types a new one needs a case here.
KeyName KeyFor(char c) {
  if (c >= 'a' && c <= 'z') return {std::string(1, c), false};
  if (c >= 'A' && c <= 'Z') return {std::string(1, static_cast<char>(c - 'A' + 'a')), true};
  if (c >= '0' && c <= '9') return {std::string(1, c), false};
  switch (c) {
    case ' ':
      return {"spc", false};
    case '\r':
      return {"ret", false};
    case '\\':
      return {"backslash", false};
    case ':':
      return {"semicolon", true};
    case '.':
      return {"dot", false};
    case '-':
      return {"minus", false};
    case '\'':
      return {"apostrophe", false};
    case '&':
      return {"7", true};
    case '!':
      return {"1", true};
  }
  throw std::runtime_error(std::string("no key for the character ") + c);
}

// The names are pressed together as one chord, e.g. "shift" and "b" for a capital B. The answer is
// not looked at.
void SendKeys(FreeDosMachine& machine, const std::vector<std::string>& names) {
  std::string keys;
  for (const std::string& name : names)
    keys += (keys.empty() ? "" : ",") + std::string(R"({"type":"qcode","data":")") + name + "\"}";
  Ask(machine, R"({"execute":"send-key","arguments":{"keys":[)" + keys + R"(],"hold-time":20}})");
}

// Does not wait. Once the process has been collected its number is forgotten, so StopQemu cannot
// hit a later process with the same number; `status` is set only when this returns true.
bool MachineEnded(FreeDosMachine& machine, int& status) {
  if (machine.qemu < 0 || waitpid(machine.qemu, &status, WNOHANG) != machine.qemu) return false;
  machine.qemu = -1;
  return true;
}

void StopQemu(FreeDosMachine& machine) {
  if (machine.qemu < 0) return;
  kill(machine.qemu, SIGKILL);
  // Waiting for the end leaves no zombie, and nothing writes to the images any more once this
  // returns.
  waitpid(machine.qemu, nullptr, 0);
  machine.qemu = -1;
}

// `size` bytes of the machine's memory from this physical address, as they are now.
std::string MachineMemory(FreeDosMachine& machine, uint32_t address, uint32_t size) {
  const std::string file = machine.files.Path("memory.bin");
  // An old dump must not pass for a new one when the command fails; then the result is "".
  fs::remove(file);
  Ask(machine, R"({"execute":"pmemsave","arguments":{"val":)" + std::to_string(address) +
                   R"(,"size":)" + std::to_string(size) + R"(,"filename":")" + file + "\"}}");
  return PathExists(file) ? FileBytes(file) : "";
}

// The BIOS's count of timer ticks since midnight, at 0040:006C; false when it cannot be read.
bool ReadMachineTicks(FreeDosMachine& machine, uint32_t& ticks) {
  // 0040:006C is 0x40 * 16 + 0x6C = 0x46C.
  const std::string bytes = MachineMemory(machine, 0x46C, 4);
  if (bytes.size() != 4) return false;
  ticks = 0;
  // The count is stored low byte first, so this goes from the last byte down: B0 00 18 00 becomes
  // 0x18, 0x1800, then 0x1800B0. The cast keeps bytes from 0x80 up from being sign-extended.
  for (size_t at = 4; at-- > 0;) ticks = ticks << 8 | static_cast<uint8_t>(bytes[at]);
  return true;
}

}  // namespace

std::string FreeDosMissing() {
  if (!fs::exists(FREEDOS_IMAGE)) return "no FreeDOS floppy at " FREEDOS_IMAGE;
  if (access(QEMU, X_OK) != 0) return "no qemu-system-i386 (Debian qemu-system-x86)";
  if (access(MCOPY, X_OK) != 0 || access(MFORMAT, X_OK) != 0 || access(MMD, X_OK) != 0)
    return "no mtools (Debian mtools)";
  return "";
}

// `host` is made from `files`, which must therefore stay declared before it.
FreeDosMachine::FreeDosMachine() : host(files.Path("host")) {
  files.MakeDirectory("host");
}

FreeDosMachine::~FreeDosMachine() {
  // The members go after this body, so QEMU has ended before `files` is destroyed.
  StopQemu(*this);
  if (qmp >= 0) close(qmp);
}

void DeliverToHostFloppy(const FreeDosMachine& machine, bool withHostList) {
  PutOnHostFloppy(machine, "LORD/DUSKINST.EXE", FileBytes(DUSKINST_EXE));
  PutOnHostFloppy(machine, "LORD/DUSKZIP.EXE", FileBytes(DOS_TOOLS "/DUSKZIP.EXE"));
  if (withHostList) PutOnHostFloppy(machine, "LORD/3RDPARTY.DAT", Fixture("host/3RDPARTY.DAT"));
}

void PutOnHostFloppy(const FreeDosMachine& machine, const std::string& path,
                     const std::string& bytes) {
  PutFile(machine.host + "/" + path, bytes);
}

bool StartFreeDos(FreeDosMachine& machine, const FreeDosSetUp& setUp) {
  // The boot floppy comes first because making it adds COMMAND.COM to the host tree. Files put
  // there later do not reach the image.
  if (!MakeBootFloppy(machine, setUp) || !MakeHostFloppy(machine)) return false;
  machine.qemu = StartQemu(machine, setUp);
  // On a failed connection QEMU may still run; the destructor ends it.
  return machine.qemu >= 0 && ConnectQmp(machine);
}

std::string ScreenNow(FreeDosMachine& machine) {
  return MachineMemory(machine, 0xB8000, 80 * 25 * 2);
}

bool WaitForText(FreeDosMachine& machine, const std::string& text, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string cells = ScreenNow(machine);
    std::string characters;
    // Every second byte is a character. The rows are joined without a break, so a text running
    // over the right edge is found too.
    for (size_t at = 0; at < cells.size(); at += 2) characters += cells[at];
    if (characters.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::cerr << "not on the FreeDOS screen in time: " << text << "\n";
  return false;
}

bool WaitForMachineTicks(FreeDosMachine& machine, uint32_t ticks, int seconds) {
  constexpr uint32_t kTicksADay = 0x1800B0;  // where the BIOS's count goes back to 0
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  uint32_t start, now;
  if (ReadMachineTicks(machine, start))
    while (std::chrono::steady_clock::now() < deadline && ReadMachineTicks(machine, now)) {
      // Adding a day before subtracting carries the count over midnight: from 0x1800A0 to 0x10
      // gives 0x20, 32 ticks. `ticks` must stay below a whole day.
      if ((now + kTicksADay - start) % kTicksADay >= ticks) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  std::cerr << "the FreeDOS machine's clock did not go on by " << ticks << " ticks in time\n";
  return false;
}

void Type(FreeDosMachine& machine, const std::string& characters) {
  for (char c : characters) {
    const KeyName key = KeyFor(c);
    if (key.shift)
      SendKeys(machine, {"shift", key.name});
    else
      SendKeys(machine, {key.name});
  }
}

void PressCtrlBreak(FreeDosMachine& machine) {
  SendKeys(machine, {"ctrl", "pause"});
}

void EjectHostFloppy(FreeDosMachine& machine) {
  // Only the machine loses the floppy: host.img stays on disk and can be read back afterwards.
  Ask(machine, R"({"execute":"eject","arguments":{"device":"host","force":true}})");
}

DosOutcome FinishFreeDos(FreeDosMachine& machine, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = -1;
  bool ended = false;
  // The machine is asked before the clock, so an end just at the deadline still counts.
  while (!(ended = MachineEnded(machine, status)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!ended) {
    std::cerr << "the FreeDOS machine did not end in time; its screen was:\n";
    const std::string cells = ScreenNow(machine);
    // A row is 80 cells of 2 bytes, so a new line starts at every multiple of 160 but the first.
    for (size_t at = 0; at < cells.size(); at += 2)
      std::cerr << (at % 160 == 0 && at ? "\n" : "") << cells[at];
    std::cerr << "\n";
    StopQemu(machine);
  }
  DosOutcome outcome;
  ReadResult(ImageFile(machine, "boot.img", "RESULT.TXT"), outcome);
  // ReadResult's verdict is kept only if QEMU also ended by itself with OFF.COM's status. `ended`
  // is tested before `status`, which means nothing after a kill.
  outcome.finished =
      outcome.finished && ended && WIFEXITED(status) && WEXITSTATUS(status) == kQemuEndedByOff;
  outcome.standardOutput = ImageFile(machine, "boot.img", "OUT.TXT");
  outcome.screen = ImageFile(machine, "boot.img", "SCREEN.BIN");
  outcome.archiveRuns = ReadArchiveRuns(ImageFile(machine, "host.img", "ZIPLOG.TXT"));
  CheckStack(ImageFile(machine, "boot.img", "MEMORY.BIN"), outcome);
  if (!outcome.finished)
    std::cerr << "QEMU printed:\n" << FileBytes(machine.files.Path("qemu.log"));
  return outcome;
}

// Answers for directories as well as files, since mdir fails when it finds nothing under the path.
bool OnHostFloppy(const FreeDosMachine& machine, const std::string& path) {
  return OnImage(MDIR, machine.files.Path("host.img"), Quoted("::" + path));
}

std::string HostFloppyFile(const FreeDosMachine& machine, const std::string& path) {
  return ImageFile(machine, "host.img", path);
}
