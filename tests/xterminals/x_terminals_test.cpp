// The real program in the X terminal emulators operators use (xterm at its defaults,
// rxvt-unicode, kitty, alacritty) on a virtual X server, typed on through XTEST as a keyboard
// would: xterm at its defaults ignores synthetic events sent to a window, so none are. Each
// terminal runs a small shell loop that starts the installer once per case and notes the
// terminal's settings before and after and the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_tree.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kStartPatience = 30s;  // a terminal on software rendering starts slowly
constexpr auto kCasePatience = 20s;

// Runs `arguments` with the environment given, standard output into `output` when asked and
// standard error into the file `errors` (nowhere when empty).
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            int output = -1, const std::string& errors = "") {
  std::vector<char*> argv, envp;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                   errors.empty() ? "/dev/null" : errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool HasProgram(const std::string& name) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((folder + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Ends a process this test started: SIGTERM, then SIGKILL when it does not go.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(20ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A process this test started, ended with the test however it ends.
struct Started {
  pid_t pid;
  explicit Started(pid_t started) : pid(started) {}
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  ~Started() { Stop(pid); }
};

// A virtual X server on a free display, which it picks itself and tells through -displayfd.
// -noreset: otherwise each xdotool leaving as the last client resets the server, and a terminal
// connecting during a reset, while other servers start beside it, is refused.
struct XServer {
  pid_t pid = -1;
  std::string display;

  XServer() {
    int told[2];
    if (pipe(told) != 0) return;
    pid = Spawn({"Xvfb", "-displayfd", std::to_string(told[1]), "-screen", "0", "1024x768x24",
                 "-nolisten", "tcp", "-noreset"},
                {"PATH=/usr/bin:/bin"});
    close(told[1]);
    std::string number;
    const auto deadline = Clock::now() + kStartPatience;
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
      pollfd readable{told[0], POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      char buffer[16];
      const ssize_t got = read(told[0], buffer, sizeof buffer);
      if (got <= 0) break;
      number.append(buffer, static_cast<size_t>(got));
    }
    close(told[0]);
    if (number.find('\n') != std::string::npos) display = ":" + number.substr(0, number.find('\n'));
  }
  ~XServer() { Stop(pid); }
};

XServer* server = nullptr;

// xdotool on the test's display; its standard output.
std::string XdoTool(const std::vector<std::string>& arguments) {
  int out[2];
  if (pipe(out) != 0) return "";
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const pid_t pid = Spawn(command, {"DISPLAY=" + server->display}, out[1]);
  close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return text;
}

void Keys(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    XdoTool({"key", "--delay", "40", name});
    std::this_thread::sleep_for(60ms);
  }
}

void TypeText(const std::string& text) {
  XdoTool({"type", "--delay", "30", text});
}

struct XTerminal {
  const char* name;
  // Drawn with OpenGL, so it may not start where no renderer works; the others always must.
  bool needsOpenGl;
  // The command line that opens a window titled `title` running `command...`.
  std::vector<std::string> (*commandLine)(const std::string& title,
                                          const std::vector<std::string>& command);
};

void PrintTo(const XTerminal& terminal, std::ostream* out) {
  *out << terminal.name;
}

std::vector<std::string> Joined(std::vector<std::string> start,
                                const std::vector<std::string>& rest) {
  start.insert(start.end(), rest.begin(), rest.end());
  return start;
}

const XTerminal kTerminals[] = {
    {"xterm", false,
     [](const std::string& title, const std::vector<std::string>& command) {
       return Joined({"xterm", "-T", title, "-e"}, command);
     }},
    {"urxvt", false,
     [](const std::string& title, const std::vector<std::string>& command) {
       return Joined({"urxvt", "-title", title, "-e"}, command);
     }},
    {"kitty", true,
     [](const std::string& title, const std::vector<std::string>& command) {
       // Its own default window (71x22 cells here) is refused as too small; 80x25 as the others.
       return Joined({"kitty", "-o", "remember_window_size=no", "-o", "initial_window_width=80c",
                      "-o", "initial_window_height=25c", "--title", title},
                     command);
     }},
    {"alacritty", true,
     [](const std::string& title, const std::vector<std::string>& command) {
       return Joined({"alacritty", "--title", title, "-e"}, command);
     }},
};

// One case: the keys typed once the installer holds the terminal, and what it must end with.
struct Case {
  const char* name;
  void (*type)(const TempTree& tree);
  int status;
  const char* createdDirectory;  // made by the installation, or nullptr
};

const Case kCases[] = {
    // An extended key is a zero (redraw), then its scan code: 81 is "Q".
    {"PageDown", [](const TempTree&) { Keys({"Next"}); }, 0, nullptr},
    // Alt+N is scan code 49, "1": the installation's first question, answered with a host.
    {"AltN",
     [](const TempTree& tree) {
       Keys({"alt+n"});
       TypeText(tree.DosPath("HOST1"));
       Keys({"Return", "ctrl+c"});
     },
     255, "HOST1/DUSKFANG"},
    // Alt+F10 is scan code 113, "q".
    {"AltF10", [](const TempTree&) { Keys({"alt+F10"}); }, 0, nullptr},
    {"F1ThenQ",
     [](const TempTree&) {
       Keys({"F1", "q"});
     },
     0, nullptr},
    // Esc erases the line, Backspace one character.
    {"BackspaceAndEsc",
     [](const TempTree& tree) {
       Keys({"1"});
       TypeText("WRONG");
       Keys({"Escape"});
       TypeText(tree.DosPath("HOST2") + "x");
       Keys({"BackSpace", "Return", "ctrl+c"});
     },
     255, "HOST2/DUSKFANG"},
};
constexpr int kCaseCount = static_cast<int>(std::size(kCases));

// Runs the installer once per case, in the tree, noting tty, settings and status.
std::string LoopScript() {
  std::string script =
      "cd \"$1\" || exit 1\n"
      "tty > tty.tmp && mv tty.tmp tty\n";
  script += "for i in $(seq " + std::to_string(kCaseCount) + "); do\n";
  script +=
      "  stty -g > before.$i\n"
      "  '" DUSKINST_PROGRAM
      "'\n"
      "  status=$?\n"
      "  stty -g > after.$i\n"
      "  echo $status > status.tmp && mv status.tmp status.$i\n"
      "done\n";
  return script;
}

// Waits until `ready` holds; false after `patience`.
template <typename Ready>
bool WaitFor(Ready ready, std::chrono::seconds patience) {
  const auto deadline = Clock::now() + patience;
  while (Clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// The installer has taken the terminal: canonical input and echo are off.
bool TerminalIsRaw(const std::string& ttyPath) {
  const int fd = open(ttyPath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  termios settings{};
  const bool raw = tcgetattr(fd, &settings) == 0 && (settings.c_lflag & (ICANON | ECHO)) == 0;
  close(fd);
  return raw;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

class XTerminalTest : public testing::TestWithParam<XTerminal> {
 protected:
  static void SetUpTestSuite() { server = new XServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
};

TEST_P(XTerminalTest, RealKeysReachTheInstallerAndTheTerminalIsHandedBack) {
  ASSERT_FALSE(server->display.empty()) << "Xvfb did not start";
  const XTerminal& terminal = GetParam();
  if (!HasProgram(terminal.commandLine("", {})[0]))
    GTEST_SKIP() << terminal.name << " is not installed";
  TempTree tree;
  tree.MakeDirectory("HOST1");
  tree.MakeDirectory("HOST2");
  tree.WriteFile("loop.sh", LoopScript());
  const std::string title = std::string("duskinst-") + terminal.name;
  const Started window(
      Spawn(terminal.commandLine(title, {"/bin/sh", tree.Path("loop.sh"), tree.root}),
            {"DISPLAY=" + server->display, "PATH=/usr/bin:/bin", "HOME=" + tree.root,
             "LIBGL_ALWAYS_SOFTWARE=1", "LANG=C.UTF-8"},
            -1, tree.Path("terminal.log")));
  ASSERT_GT(window.pid, 0);
  std::string windowId;
  const bool opened = WaitFor(
      [&] {
        windowId = Trimmed(XdoTool({"search", "--name", title}));
        return !windowId.empty() && tree.Exists("tty");
      },
      kStartPatience);
  const std::string why = std::string(windowId.empty() ? "no window" : "a window") +
                          (tree.Exists("tty") ? ", its shell ran" : ", its shell never ran") +
                          (waitpid(window.pid, nullptr, WNOHANG) == 0 ? "" : ", it ended") +
                          "; it said: " + tree.ReadFile("terminal.log");
  if (!opened && terminal.needsOpenGl)
    GTEST_SKIP() << terminal.name << " did not start on Xvfb here: " << why;
  ASSERT_TRUE(opened) << terminal.name << " did not start on Xvfb: " << why;
  XdoTool({"windowfocus", "--sync", windowId.substr(0, windowId.find('\n'))});
  const std::string ttyPath = Trimmed(tree.ReadFile("tty"));

  for (int i = 1; i <= kCaseCount; ++i) {
    const Case& c = kCases[i - 1];
    SCOPED_TRACE(c.name);
    const std::string status = "status." + std::to_string(i);
    ASSERT_TRUE(WaitFor([&] { return TerminalIsRaw(ttyPath); }, kCasePatience))
        << "the installer never took the terminal";
    c.type(tree);
    ASSERT_TRUE(WaitFor([&] { return tree.Exists(status); }, kCasePatience))
        << "the installer did not end";
    EXPECT_EQ(Trimmed(tree.ReadFile(status)), std::to_string(c.status));
    const std::string before = tree.ReadFile("before." + std::to_string(i));
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(tree.ReadFile("after." + std::to_string(i)), before);
    if (c.createdDirectory != nullptr) {
      EXPECT_TRUE(tree.Exists(c.createdDirectory));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, XTerminalTest, testing::ValuesIn(kTerminals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
