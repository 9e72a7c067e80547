// The installer over a slow link: its output to the menu read from its terminal at 300 baud (ten
// bits a byte), the time that takes and the bytes; then a run of 21 size changes 50 ms apart, the
// redraws it gives and their bytes. The terminal is rendered by libvterm, which answers the
// cursor query. Usage: slow_link_run PROGRAM
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBaud = 300;
constexpr int kBitsPerByte = 10;

struct Link {
  int master = -1;
  pid_t program = -1;
  VTerm* emulator = nullptr;
  std::string bytes;
};

void Answer(const char* bytes, size_t length, void* user) {
  if (write(static_cast<Link*>(user)->master, bytes, length) < 0) std::perror("answer");
}

std::string Row(const Link& link, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(vterm_obtain_screen(link.emulator), VTermPos{row, column}, &cell);
    text += cell.chars[0] > 0 && cell.chars[0] < 128 ? static_cast<char>(cell.chars[0]) : ' ';
  }
  return text;
}

bool MenuShown(const Link& link) {
  return Row(link, 8).find("Get Outta' Here...") != std::string::npos;
}

void Start(Link& link, const char* program) {
  winsize size{25, 80, 0, 0};
  link.program = forkpty(&link.master, nullptr, nullptr, &size);
  if (link.program == 0) {
    setenv("TERM", "xterm", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  link.emulator = vterm_new(25, 80);
  vterm_set_utf8(link.emulator, 1);
  vterm_output_set_callback(link.emulator, Answer, &link);
  vterm_screen_reset(vterm_obtain_screen(link.emulator), 1);
}

// Reads one byte at a time, each when the link would have delivered it, until the menu shows.
double ReadAtTheBaudRateUntilTheMenu(Link& link) {
  const auto start = Clock::now();
  const auto perByte = std::chrono::microseconds(1000000 * kBitsPerByte / kBaud);
  auto next = start;
  while (!MenuShown(link)) {
    pollfd ready{link.master, POLLIN, 0};
    if (poll(&ready, 1, 5000) <= 0) return -1;
    char byte;
    if (read(link.master, &byte, 1) != 1) return -1;
    link.bytes += byte;
    vterm_input_write(link.emulator, &byte, 1);
    next += perByte;
    while (Clock::now() < next) poll(nullptr, 0, 1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Everything the program writes within `milliseconds`, at full speed.
void ReadFor(Link& link, int milliseconds) {
  const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  char buffer[4096];
  while (Clock::now() < until) {
    pollfd ready{link.master, POLLIN, 0};
    if (poll(&ready, 1, 10) <= 0) continue;
    const ssize_t got = read(link.master, buffer, sizeof buffer);
    if (got <= 0) return;
    link.bytes.append(buffer, static_cast<size_t>(got));
    vterm_input_write(link.emulator, buffer, static_cast<size_t>(got));
  }
}

int Clears(const std::string& bytes) {
  int count = 0;
  for (size_t at = bytes.find("\x1b[2J"); at != std::string::npos;
       at = bytes.find("\x1b[2J", at + 1))
    ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: slow_link_run PROGRAM\n");
    return 2;
  }
  Link link;
  Start(link, argv[1]);
  const double seconds = ReadAtTheBaudRateUntilTheMenu(link);
  if (seconds < 0) {
    std::fprintf(stderr, "slow_link_run: the menu did not show\n");
    return 1;
  }
  std::printf("| the menu at %d baud | %zu bytes | %.1f s |\n", kBaud, link.bytes.size(), seconds);
  const size_t before = link.bytes.size();
  const int clearsBefore = Clears(link.bytes);
  for (int change = 0; change <= 20; ++change) {
    winsize size{static_cast<unsigned short>(25 + change % 5),
                 static_cast<unsigned short>(80 + change), 0, 0};
    vterm_set_size(link.emulator, size.ws_row, size.ws_col);
    ioctl(link.master, TIOCSWINSZ, &size);
    ReadFor(link, 50);
  }
  ReadFor(link, 1500);
  std::printf("| 21 size changes in %.1f s | %d redraws | %zu bytes |\n", 21 * 0.05,
              Clears(link.bytes) - clearsBefore, link.bytes.size() - before);
  if (write(link.master, "q", 1) != 1) return 1;
  ReadFor(link, 500);
  waitpid(link.program, nullptr, 0);
  return 0;
}
