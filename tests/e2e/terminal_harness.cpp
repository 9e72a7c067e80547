/*
 * Runs the installer as the job of a small forked shell on a pseudo-terminal and feeds what it
 * writes to libvterm, so tests can query the resulting screen. StartInstaller fills a Terminal,
 * which the later calls share. The waiting functions go through Pump, which moves pending output
 * into the emulator, the raw byte log and the two report strings, and notes the end of the run.
 * The screen queries see only what has been pumped so far, so a test waits first and looks
 * afterwards. RunWithoutTerminal stands apart: it collects two pipes and a status with no
 * emulator.
 */
#include "e2e/terminal_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <regex>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for any machine; a test only waits this long when it is failing.
constexpr auto kPatience = std::chrono::seconds(30);
// The longest a single poll sleeps. The end of the child is found by waitpid between polls, so
// this also bounds how late it is noticed when no descriptor wakes the poll.
constexpr int kPollMilliseconds = 20;

// A cooked terminal as a login shell leaves it, so a change the program forgets to undo shows.
termios KnownSettings() {
  termios settings{};
  settings.c_iflag = BRKINT | ICRNL | IXON | IUTF8;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_cflag = CS8 | CREAD | HUPCL;
  settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
  settings.c_cc[VINTR] = 0x03;
  settings.c_cc[VQUIT] = 0x1c;
  settings.c_cc[VERASE] = 0x7f;
  settings.c_cc[VKILL] = 0x15;
  settings.c_cc[VEOF] = 0x04;
  settings.c_cc[VSTART] = 0x11;
  settings.c_cc[VSTOP] = 0x13;
  settings.c_cc[VSUSP] = 0x1a;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  return settings;
}

// The master is non-blocking, so a full input queue gives EAGAIN: the loop then waits for room and
// tries again, without a deadline. On another error it returns quietly with the rest unsent.
void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, bytes, length);
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd writable{fd, POLLOUT, 0};
      poll(&writable, 1, kPollMilliseconds);
      continue;
    }
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

// The emulator's answers (such as a cursor position report) go back as if the terminal typed them.
void AnswerProgram(const char* bytes, size_t length, void* user) {
  Terminal& terminal = *static_cast<Terminal*>(user);
  // This runs inside vterm_input_write, while ReadScreen is still reading. Held answers pile up in
  // order until the test sends them itself.
  if (terminal.holdAnswers)
    terminal.heldAnswers.append(bytes, length);
  else
    WriteAll(terminal.master, bytes, length);
}

// Cursor visibility is noted here as it changes; the cursor's position and the pen are asked of
// libvterm when needed. Returning 1 tells libvterm the property was handled.
int NoteTerminalProperty(VTermProp property, VTermValue* value, void* user) {
  if (property == VTERM_PROP_CURSORVISIBLE)
    static_cast<Terminal*>(user)->cursorVisible = value->boolean != 0;
  return 1;
}

// libvterm keeps the pointer to this table, not a copy, so the table must outlive every emulator.
const VTermScreenCallbacks kScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = NoteTerminalProperty,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

// The emulator holds the address of `terminal` for its callbacks, so the Terminal must stay where
// it is for as long as the emulator lives.
void StartEmulator(Terminal& terminal) {
  terminal.emulator = vterm_new(terminal.rows, terminal.columns);
  vterm_set_utf8(terminal.emulator, terminal.utf8 ? 1 : 0);
  vterm_output_set_callback(terminal.emulator, AnswerProgram, &terminal);
  VTermScreen* screen = vterm_obtain_screen(terminal.emulator);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_set_callbacks(screen, &kScreenCallbacks, &terminal);
  // The reset comes after the callbacks are set, so what it reports already reaches the Terminal.
  vterm_screen_reset(screen, 1);
}

// Reads what is there now; at the end of a pipe its descriptor is closed and set to -1.
void ReadPipe(int& fd, std::string& into) {
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) into.append(buffer, static_cast<size_t>(got));
  // Zero is the end of the pipe, reached once every write end is closed. A negative result
  // (EAGAIN) only means nothing is waiting, and the descriptor stays open.
  if (got == 0) {
    close(fd);
    fd = -1;
  }
}

void ReadScreen(Terminal& terminal) {
  char buffer[4096];
  ssize_t got;
  // Each chunk is kept twice: raw, for counting texts and finding escape sequences, and rendered
  // by the emulator. The slave is held open on our side, so the loop normally ends with EAGAIN,
  // not with a hang-up.
  while ((got = read(terminal.master, buffer, sizeof buffer)) > 0) {
    terminal.screenBytes.append(buffer, static_cast<size_t>(got));
    vterm_input_write(terminal.emulator, buffer, static_cast<size_t>(got));
  }
}

void ReadEverything(Terminal& terminal) {
  ReadScreen(terminal);
  if (terminal.outputPipe >= 0) ReadPipe(terminal.outputPipe, terminal.standardOutput);
  if (terminal.errorPipe >= 0) ReadPipe(terminal.errorPipe, terminal.standardError);
}

// An exit with 3 gives 3, an end by SIGTERM (15) gives -15, so one number tells both cases apart.
int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  return -WTERMSIG(waitStatus);
}

// After the end: the terminal holds all the program wrote; the pipes run to their end.
void DrainAfterEnd(Terminal& terminal, Clock::time_point deadline) {
  ReadScreen(terminal);
  // The deadline is needed because a process the installer left running may still hold a pipe's
  // write end, and then the end of the pipe does not come.
  while ((terminal.outputPipe >= 0 || terminal.errorPipe >= 0) && Clock::now() < deadline) {
    pollfd pipes[2] = {{terminal.outputPipe, POLLIN, 0}, {terminal.errorPipe, POLLIN, 0}};
    poll(pipes, 2, kPollMilliseconds);
    ReadEverything(terminal);
  }
}

// One step of the harness: wait briefly for output, read all there is, then see whether the run is
// over. A pipe already closed is -1 here, which poll skips.
void Pump(Terminal& terminal, Clock::time_point deadline) {
  pollfd sources[3] = {{terminal.master, POLLIN, 0},
                       {terminal.outputPipe, POLLIN, 0},
                       {terminal.errorPipe, POLLIN, 0}};
  poll(sources, 3, kPollMilliseconds);
  ReadEverything(terminal);
  int waitStatus;
  // The shell is waited for, not the installer, because only the shell is this process's child; it
  // ends with the installer's status or signal.
  if (waitpid(terminal.shell, &waitStatus, WNOHANG) != terminal.shell) return;
  DrainAfterEnd(terminal, deadline);
  terminal.exitStatus = StatusOf(waitStatus);
  // Set after the drain, so whoever sees `ended` also finds the last output in place.
  terminal.ended = true;
}

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Takes 6 bits per continuation byte, the rest in the lead byte. U+00E9 gives C3 A9, and U+2588
// gives E2 96 88.
void AppendUtf8(std::string& into, char32_t c) {
  if (c < 0x80) {
    into += static_cast<char>(c);
  } else if (c < 0x800) {
    into += static_cast<char>(0xC0 | (c >> 6));
    into += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    into += static_cast<char>(0xE0 | (c >> 12));
    into += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    into += static_cast<char>(0xF0 | (c >> 18));
    into += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    into += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string DescribeSettings(const termios& s) {
  std::string text = "iflag " + std::to_string(s.c_iflag) + " oflag " + std::to_string(s.c_oflag) +
                     " cflag " + std::to_string(s.c_cflag) + " lflag " + std::to_string(s.c_lflag) +
                     " cc";
  for (cc_t c : s.c_cc) text += " " + std::to_string(c);
  return text;
}

// Looks at the pen, the colours the next character would get, not at any cell: a colour left set
// would tint what the shell prints next.
bool IsDefaultPen(VTermState* state, VTermAttr attribute) {
  VTermValue value;
  vterm_state_get_penattr(state, attribute, &value);
  return (value.color.type & VTERM_COLOR_DEFAULT_MASK) != 0;
}

// The installer with this command line in place of the child, started through `wrapper` when
// one is given.
[[noreturn]] void ExecInstaller(const std::vector<std::string>& arguments,
                                const std::vector<std::string>& wrapper = {}) {
  // The pointers borrow from the strings, which stay alive until execvp replaces the process. The
  // order is wrapper words, installer path, arguments, so argv[0] is the wrapper when there is
  // one.
  std::vector<char*> argv;
  for (const std::string& word : wrapper) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(const_cast<char*>(DUSKINST_PROGRAM));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // _exit instead of exit, so the forked copy neither flushes the test program's buffered output a
  // second time nor runs its exit handlers. 127 is a shell's status for a command not found.
  _exit(127);
}

// Child side: the pseudo-terminal becomes the controlling terminal and standard input.
// The installer, as a shell starts a job: a process group of its own in the terminal's
// foreground, so a stop signal stops it as it would under a shell.
[[noreturn]] void ExecAsJob(int slave, int output, int error, const std::string& directory,
                            const Terminal& terminal, const std::function<void()>& prepare) {
  signal(SIGTTOU, SIG_IGN);  // taking the foreground from the background
  setpgid(0, 0);
  tcsetpgrp(slave, getpgrp());
  // An ignored signal stays ignored across exec, so the default has to be restored before the
  // installer starts.
  signal(SIGTTOU, SIG_DFL);
  // The originals are close-on-exec but dup2's copies are not, so the installer inherits just
  // these three of the harness's descriptors.
  dup2(slave, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  dup2(error, STDERR_FILENO);
  if (chdir(directory.c_str()) != 0) _exit(126);
  // Runs before TERM is set, so a TERM changed in `prepare` is overridden by the Terminal's own.
  if (prepare) prepare();
  if (terminal.term.empty())
    unsetenv("TERM");
  else
    setenv("TERM", terminal.term.c_str(), 1);
  ExecInstaller(terminal.arguments, terminal.wrapper);
}

// Child side, the shell's part: a session on the pseudo-terminal, the installer started as its
// job and its pid told through `told`; then the installer's end is ended alike, the same status
// or the same signal.
[[noreturn]] void RunShellOnTerminal(int slave, int output, int error, int told,
                                     const std::string& directory, const Terminal& terminal,
                                     const std::function<void()>& prepare) {
  // Must come before TIOCSCTTY: only a session leader without a controlling terminal can acquire
  // one.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  const rlimit noCore{0, 0};  // the signal tests end it by SIGSEGV, SIGQUIT and the like
  setrlimit(RLIMIT_CORE, &noCore);
  const pid_t job = fork();
  if (job == 0) ExecAsJob(slave, output, error, directory, terminal, prepare);
  // Done on both sides of the fork, since either may run first; the group then exists whichever
  // wins.
  setpgid(job, job);
  WriteAll(told, reinterpret_cast<const char*>(&job), sizeof job);
  int waitStatus = 0;
  // Without WUNTRACED a stopped job is not reported, so the shell waits on through every stop and
  // continue.
  while (waitpid(job, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  // The foreground back, as a shell takes it when its job ends: what the job left running gets no
  // hang-up from this session's end, as it would not under a shell that goes on.
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(slave, getpgrp());
  // The signal is set to its default and unblocked first, or raise could return without ending
  // this process and the status would not tell the signal.
  if (WIFSIGNALED(waitStatus)) {
    signal(WTERMSIG(waitStatus), SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, WTERMSIG(waitStatus));
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(WTERMSIG(waitStatus));
  }
  _exit(WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 126);
}

}  // namespace

// Only the installer is killed; the shell then sees its job end and ends too, so the wait returns.
// After `ended` both are already collected, and the pid may belong to another process.
Terminal::~Terminal() {
  if (pid > 0 && !ended) {
    kill(pid, SIGKILL);
    waitpid(shell, nullptr, 0);
  }
  for (int fd : {master, slave, outputPipe, errorPipe})
    if (fd >= 0) close(fd);
  if (emulator != nullptr) vterm_free(emulator);
}

void StartInstaller(Terminal& terminal, const std::string& workingDirectory) {
  StartInstaller(terminal, workingDirectory, nullptr);
}

// Each ASSERT returns from here on failure. `pid` then stays at -1 or below 1, which makes
// WaitUntil give up at once instead of waiting out its bound.
void StartInstaller(Terminal& terminal, const std::string& workingDirectory,
                    const std::function<void()>& prepare) {
  termios settings = KnownSettings();
  winsize size{static_cast<unsigned short>(terminal.rows),
               static_cast<unsigned short>(terminal.columns), 0, 0};
  ASSERT_EQ(openpty(&terminal.master, &terminal.slave, nullptr, &settings, &size), 0);
  fcntl(terminal.master, F_SETFD, FD_CLOEXEC);
  fcntl(terminal.slave, F_SETFD, FD_CLOEXEC);
  SetNonBlocking(terminal.master);
  // Read back from the terminal instead of reusing `settings`, so the later comparison starts from
  // what the kernel really holds.
  ASSERT_EQ(tcgetattr(terminal.slave, &terminal.settingsBefore), 0);
  int output[2], error[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(error, O_CLOEXEC), 0);
  int told[2];
  ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
  StartEmulator(terminal);
  terminal.shell = fork();
  ASSERT_GE(terminal.shell, 0);
  if (terminal.shell == 0)
    RunShellOnTerminal(terminal.slave, output[1], error[1], told[1], workingDirectory, terminal,
                       prepare);
  // The parent's copies of the write ends must go, or the pipes would never reach their end.
  close(output[1]);
  close(error[1]);
  close(told[1]);
  pid_t job = -1;
  // Blocks until the shell has told the installer's pid. If the shell ends without telling it,
  // read gives 0 and `job` stays -1.
  while (read(told[0], &job, sizeof job) < 0 && errno == EINTR) {
  }
  close(told[0]);
  terminal.pid = job;
  ASSERT_GT(terminal.pid, 0);
  terminal.outputPipe = output[0];
  terminal.errorPipe = error[0];
  SetNonBlocking(terminal.outputPipe);
  SetNonBlocking(terminal.errorPipe);
}

void ResizeTerminal(Terminal& terminal, int rows, int columns) {
  terminal.rows = rows;
  terminal.columns = columns;
  // The emulator goes first so that the redraw triggered by the new size is rendered on a screen
  // that already has it.
  vterm_set_size(terminal.emulator, rows, columns);
  const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  ioctl(terminal.master, TIOCSWINSZ, &size);
}

void Type(Terminal& terminal, const std::string& keys) {
  // The bytes pass through the terminal's line settings: with ISIG on, \x03 becomes SIGINT; with
  // it off, the program reads the byte.
  WriteAll(terminal.master, keys.data(), keys.size());
}

void PumpFor(Terminal& terminal, int milliseconds) {
  const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!terminal.ended && Clock::now() < until) Pump(terminal, until);
}

void TypeSlowly(Terminal& terminal, const std::string& keys, int gapMilliseconds) {
  // Splits escape sequences too: an up arrow, \x1b[A, with a gap of 50 ms arrives as three bytes
  // over about 150 ms.
  for (char key : keys) {
    Type(terminal, std::string(1, key));
    PumpFor(terminal, gapMilliseconds);
  }
}

bool WaitUntil(Terminal& terminal, const std::function<bool()>& condition) {
  if (terminal.pid <= 0) return false;  // never started
  const auto deadline = Clock::now() + kPatience;
  while (true) {
    // Checked before `ended`, so a condition met by the program's very last output still counts.
    if (condition()) return true;
    if (terminal.ended || Clock::now() > deadline) return false;
    Pump(terminal, deadline);
  }
}

bool WaitForEnd(Terminal& terminal) {
  return WaitUntil(terminal, [&] { return terminal.ended; });
}

ScreenCell CellAt(const Terminal& terminal, int row, int column) {
  VTermScreenCell cell;
  // Callers count from 1, libvterm from 0: row 1, column 1 is {0, 0}. Both must lie within the
  // terminal's size, as libvterm fills no cell outside it.
  vterm_screen_get_cell(vterm_obtain_screen(terminal.emulator), VTermPos{row - 1, column - 1},
                        &cell);
  ScreenCell seen{cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]), 256, 256};
  // The default is asked for first because a default colour is not an indexed one and would
  // otherwise stay at 256.
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg))
    seen.foreground = kDefaultColour;
  else if (VTERM_COLOR_IS_INDEXED(&cell.fg))
    seen.foreground = cell.fg.indexed.idx;
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
    seen.background = kDefaultColour;
  else if (VTERM_COLOR_IS_INDEXED(&cell.bg))
    seen.background = cell.bg.indexed.idx;
  return seen;  // 256 stands for a direct RGB colour, which the installer never sets
}

ScreenPosition CursorPosition(const Terminal& terminal) {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(terminal.emulator), &position);
  return ScreenPosition{position.row + 1, position.col + 1};
}

std::string RowText(const Terminal& terminal, int row) {
  std::string text;
  for (int column = 1; column <= terminal.columns; ++column)
    AppendUtf8(text, CellAt(terminal, row, column).character);
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Searches row by row, so text wrapped over two rows is not found, nor are trailing blanks at the
// end of a row.
int RowWith(const Terminal& terminal, const std::string& text) {
  for (int row = 1; row <= terminal.rows; ++row)
    if (RowText(terminal, row).find(text) != std::string::npos) return row;
  return 0;
}

// Counts matches that do not overlap, in one unbroken run of bytes: text with an escape sequence
// in its middle is not counted. `text` must not be empty, or the search would not advance.
int TimesWritten(const Terminal& terminal, const std::string& text) {
  int count = 0;
  for (size_t at = terminal.screenBytes.find(text); at != std::string::npos;
       at = terminal.screenBytes.find(text, at + text.size()))
    ++count;
  return count;
}

termios TerminalSettings(const Terminal& terminal) {
  termios settings{};
  tcgetattr(terminal.slave, &settings);
  return settings;
}

bool SameSettings(const termios& a, const termios& b) {
  // Compared field by field, since a memcmp of the whole structure would also compare its padding.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// Call it after WaitForEnd, when the last output has been drained. These are expectations, not
// assertions, so one run reports everything left unrestored.
void ExpectTerminalHandedBack(const Terminal& terminal) {
  EXPECT_TRUE(terminal.ended);
  termios after = TerminalSettings(terminal);
  EXPECT_TRUE(SameSettings(terminal.settingsBefore, after))
      << "before: " << DescribeSettings(terminal.settingsBefore)
      << "\nafter:  " << DescribeSettings(after);
  VTermState* state = vterm_obtain_state(terminal.emulator);
  EXPECT_TRUE(IsDefaultPen(state, VTERM_ATTR_FOREGROUND)) << "foreground colour left set";
  EXPECT_TRUE(IsDefaultPen(state, VTERM_ATTR_BACKGROUND)) << "background colour left set";
  EXPECT_TRUE(terminal.cursorVisible) << "cursor left hidden";
  // What libvterm does not keep, from the bytes: the last word on Meta mode and scroll region.
  const std::string& bytes = terminal.screenBytes;
  // Only the last setting matters, as a stop and continue sets the mode again: a restore must
  // follow it. A program that never set the mode passes.
  const size_t metaSet = bytes.rfind("\x1b[?1036h");
  if (metaSet != std::string::npos) {
    EXPECT_NE(bytes.find("\x1b[?1036r", metaSet), std::string::npos) << "Meta mode left set";
  }
  // Matches \x1b[1;25r and \x1b[r but not the Meta mode restore \x1b[?1036r, because the question
  // mark is outside the class.
  const std::regex region("\x1b\\[[0-9;]*r");
  std::string lastRegion;
  for (auto match = std::sregex_iterator(bytes.begin(), bytes.end(), region);
       match != std::sregex_iterator(); ++match)
    lastRegion = match->str();
  if (!lastRegion.empty()) {
    EXPECT_EQ(lastRegion, "\x1b[r") << "scroll region left set";
  }
}

DetachedRun RunWithoutTerminal(const std::string& workingDirectory,
                               const std::vector<std::string>& arguments,
                               const std::function<void()>& prepare) {
  int output[2], error[2];
  DetachedRun run{-1, "", ""};
  // A run that could not be set up is returned with status -1 and no output.
  if (pipe2(output, O_CLOEXEC) != 0 || pipe2(error, O_CLOEXEC) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    dup2(error[1], STDERR_FILENO);
    if (chdir(workingDirectory.c_str()) != 0) _exit(126);
    if (prepare) prepare();
    ExecInstaller(arguments);
  }
  close(output[1]);
  close(error[1]);
  SetNonBlocking(output[0]);
  SetNonBlocking(error[0]);
  const auto deadline = Clock::now() + kPatience;
  // Reads both pipes together, so the program cannot block on a full one while the harness waits
  // for the other.
  while ((output[0] >= 0 || error[0] >= 0) && Clock::now() < deadline) {
    pollfd pipes[2] = {{output[0], POLLIN, 0}, {error[0], POLLIN, 0}};
    poll(pipes, 2, kPollMilliseconds);
    if (output[0] >= 0) ReadPipe(output[0], run.standardOutput);
    if (error[0] >= 0) ReadPipe(error[0], run.standardError);
  }
  int waitStatus = 0;
  pid_t reaped;
  // The pipes can close before the process ends, so it is polled for until the same deadline; poll
  // with no descriptors is just a sleep.
  while ((reaped = waitpid(pid, &waitStatus, WNOHANG)) == 0 && Clock::now() < deadline)
    poll(nullptr, 0, kPollMilliseconds);
  // Still running at the deadline: it is killed and collected, and the status becomes -9.
  if (reaped == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &waitStatus, 0);
  }
  run.exitStatus = StatusOf(waitStatus);
  for (int fd : {output[0], error[0]})
    if (fd >= 0) close(fd);
  return run;
}
