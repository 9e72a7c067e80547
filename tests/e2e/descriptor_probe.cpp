// Stands in for the archive: writes what its standard descriptors 0, 1 and 2 lead to, one a line
// ("closed" for none), into DESCRIPTORS. Every descriptor is read before the file is opened.
#include <fcntl.h>
#include <unistd.h>

#include <string>

int main() {
  std::string lines;
  for (const char* link : {"/proc/self/fd/0", "/proc/self/fd/1", "/proc/self/fd/2"}) {
    char target[4096];
    ssize_t length = readlink(link, target, sizeof target);
    lines += length < 0 ? "closed" : std::string(target, static_cast<size_t>(length));
    lines += "\n";
  }
  int out = open("DESCRIPTORS", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return out >= 0 && write(out, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size())
             ? 0
             : 1;
}
