/*
 * Prepares and boots the power-cut guest and reads back what is left of it. FindGuestKernel comes
 * first, since BuildInitramfs copies modules from the directory it found. Each boot then takes a
 * new image from MakeDiskImage, StartGuest runs QEMU on it, and ReadDiskImage repairs the image
 * and copies its files out once the machine is gone. The steps share no state but the files under
 * the caller's work directory. A failed step throws, while an unusable host is told in the
 * `missing` text instead.
 */
#include "powercut/guest_machine.h"

#include <glob.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Keeps spaces and dollar signs from the shell. The text must hold no single quote, which would
// end the quoting early.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// The modules ext4 and the virtio disk need, each after the ones it needs, from modules.dep.
std::vector<std::string> ModulesInOrder(const std::string& modules) {
  std::ifstream dep(modules + "/modules.dep");
  std::map<std::string, std::vector<std::string>> needs;
  std::string line;
  while (std::getline(dep, line)) {
    std::istringstream words(line);
    std::string module;
    words >> module;
    module.pop_back();  // the colon
    std::vector<std::string>& moduleNeeds = needs[module];
    for (std::string need; words >> need;) moduleNeeds.push_back(need);
  }
  std::vector<std::string> order;
  std::set<std::string> seen;
  // Depth first: a module is pushed only after its needs. With "A: B C" and no other needs the
  // order becomes C, B, A. Marking a module as seen before its needs are walked lists a shared one
  // once and ends a circle.
  std::function<void(const std::string&)> add = [&](const std::string& module) {
    if (!seen.insert(module).second) return;
    // The recursion may add empty entries to `needs` through operator[]; a std::map's iterators
    // stay valid through that.
    for (auto need = needs[module].rbegin(); need != needs[module].rend(); ++need) add(*need);
    order.push_back(module);
  };
  for (const char* wanted :
       {"kernel/crypto/crc32c_generic.ko", "kernel/drivers/virtio/virtio_pci.ko",
        "kernel/drivers/block/virtio_blk.ko", "kernel/fs/ext4/ext4.ko"}) {
    // Asked before `add`, whose operator[] would quietly make an entry for an unlisted module and
    // put it in the order.
    if (needs.count(wanted) == 0) throw std::runtime_error(std::string("no module ") + wanted);
    add(wanted);
  }
  return order;
}

// Flattens the modules into one directory, so two with the same file name would make copy_file
// throw.
void CopyModules(const GuestKernel& kernel, const std::string& root) {
  fs::create_directories(root + "/modules");
  std::ofstream order(root + "/modules/order");
  for (const std::string& module : ModulesInOrder(kernel.modules)) {
    const std::string name = fs::path(module).filename().string();
    fs::copy_file(kernel.modules + "/" + module, root + "/modules/" + name);
    order << name << "\n";
  }
}

// The program and every library the dynamic loader gives it, at the same paths.
void CopyProgram(const std::string& program, const std::string& root, const std::string& as) {
  fs::copy_file(program, root + as);
  const std::string listing = root + "/libraries";
  // From "libc.so.6 => /lib/libc.so.6 (0x...)" grep keeps "/lib/libc.so.6"; a line without a slash
  // gives nothing. The pipe's status is grep's, so a program that lists no library path throws
  // here.
  Run("ldd " + Quoted(program) + " | grep -o '/[^ ]*' > " + Quoted(listing));
  std::ifstream libraries(listing);
  for (std::string library; std::getline(libraries, library);) {
    fs::create_directories(root + fs::path(library).parent_path().string());
    // Copies the file behind a symbolic link but under the name the loader asks for. The check is
    // needed because copy_file throws on an existing target.
    if (!fs::exists(root + library)) fs::copy_file(fs::canonical(library), root + library);
  }
  fs::remove(listing);
}

}  // namespace

// The first kernel in glob's sorted order that has a modules.dep is taken. `missing` names just
// the first thing lacking, and `kernel` may be filled even then, so callers must test `missing`.
GuestKernel FindGuestKernel() {
  GuestKernel found;
  glob_t kernels{};
  if (glob("/boot/vmlinuz-*", 0, nullptr, &kernels) == 0) {
    for (size_t i = 0; i < kernels.gl_pathc && found.kernel.empty(); ++i) {
      const std::string version = std::string(kernels.gl_pathv[i]).substr(strlen("/boot/vmlinuz-"));
      if (fs::exists("/lib/modules/" + version + "/modules.dep")) {
        found.kernel = kernels.gl_pathv[i];
        found.modules = "/lib/modules/" + version;
      }
    }
  }
  globfree(&kernels);
  if (found.kernel.empty())
    found.missing = "no Debian kernel with its modules (linux-image-amd64; tools/install-deps)";
  else if (access(found.kernel.c_str(), R_OK) != 0)
    found.missing = found.kernel + " cannot be read by this user";
  else if (std::system("command -v qemu-system-x86_64 >/dev/null") != 0)
    found.missing = "no qemu-system-x86_64 (qemu-system-x86)";
  else if (!fs::exists("/bin/busybox"))
    found.missing = "no /bin/busybox (busybox-static)";
  return found;
}

// Works once per `work` directory: a second call would find the copies in place and copy_file
// would throw.
std::string BuildInitramfs(const GuestKernel& kernel, const std::string& work) {
  const std::string root = work + "/initramfs";
  for (const char* directory : {"/bin", "/proc", "/sys", "/dev", "/mnt", "/tmp"})
    fs::create_directories(root + directory);
  fs::copy_file("/bin/busybox", root + "/bin/busybox");
  fs::copy_file(POWERCUT_GUEST_INIT, root + "/init");
  fs::copy_file(POWERCUT_GUEST_TRACER, root + "/tracer");
  fs::permissions(root + "/init", fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  CopyModules(kernel, root);
  // Another build's installer may be tried in the guest (an older one, to see what it lost).
  const char* other = std::getenv("POWERCUT_INSTALLER");
  CopyProgram(other != nullptr ? other : DUSKINST_PROGRAM, root, "/duskinst");
  const std::string image = work + "/initramfs.cpio";
  // The cd makes the archive's names relative to the guest's root, and newc is a cpio format the
  // kernel unpacks. The image lies beside `root`, so find does not pack it into itself.
  Run("cd " + Quoted(root) + " && find . | /bin/busybox cpio -o -H newc > " + Quoted(image) +
      " 2>/dev/null");
  return image;
}

// Every image starts again from `tree`, whose contents must fit in 32M. mkfs fills it through -d,
// without a mount.
void MakeDiskImage(const std::string& tree, const std::string& image) {
  fs::remove(image);
  Run("mkfs.ext4 -q -F -d " + Quoted(tree) + " " + Quoted(image) + " 32M >/dev/null");
}

void ReadDiskImage(const std::string& image, const std::string& into) {
  // e2fsck's 1 says it repaired the file system, as a boot's check would.
  const int checked = std::system(("e2fsck -fy " + Quoted(image) + " >/dev/null 2>&1").c_str());
  // The exit code means something only after a normal exit, so that is tested first. Codes 0 and 1
  // pass; 4, errors left uncorrected, throws.
  if (!WIFEXITED(checked) || WEXITSTATUS(checked) > 1)
    throw std::runtime_error("e2fsck could not recover " + image);
  // Emptied first, or files of an earlier cut would pass for files of this one.
  fs::remove_all(into);
  fs::create_directories(into);
  Run("debugfs -R " + Quoted("rdump / " + into) + " " + Quoted(image) + " >/dev/null 2>&1");
  // mkfs made this directory, not the host tree. Fragments that e2fsck saved in it therefore do
  // not count as surviving files.
  fs::remove_all(into + "/lost+found");
}

void StartGuest(Terminal& terminal, const GuestRun& run) {
  // The first -serial is the guest's ttyS0, the terminal; the second is ttyS1, so kernel messages
  // share the report file with the tracer. With panic=-1 a panic reboots at once, and -no-reboot
  // turns that into QEMU's exit, so a crashed guest does not hang the test.
  std::vector<std::string> command = {
      "qemu-system-x86_64",
      "-accel",
      "tcg",
      "-m",
      "256",
      "-nodefaults",
      "-no-reboot",
      "-display",
      "none",
      "-kernel",
      run.kernel,
      "-initrd",
      run.initramfs,
      "-append",
      "console=ttyS1 quiet panic=-1 powercut.cut=" + std::to_string(run.cut) +
          " powercut.dir=" + run.directory,
      "-drive",
      "file=" + run.image + ",format=raw,if=virtio",
      "-chardev",
      "stdio,id=terminal,signal=off",
      "-serial",
      "chardev:terminal",
      "-serial",
      "file:" + run.report};
  StartInstaller(terminal, "/", [command] {
    // The guest's terminal output is QEMU's standard output: the pseudo-terminal, not the pipe
    // the harness keeps for a run-error report.
    dup2(STDIN_FILENO, STDOUT_FILENO);
    // execvp wants writable char pointers and the captured vector is const. `words` must not
    // change once its pointers are in `argv`.
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only if execvp failed; _exit skips the exit handlers inherited from the test
    // program.
    _exit(127);
  });
}

GuestReport ReadGuestReport(const std::string& reportFile) {
  GuestReport report;
  std::ifstream in(reportFile);
  for (std::string line; std::getline(in, line);) {
    report.tail += line + "\n";
    // Keeps the last 3000 characters, so the tail may begin in mid-line.
    if (report.tail.size() > 3000) report.tail.erase(0, report.tail.size() - 3000);
    // Searched for anywhere in the line, as kernel text may stand before the mark.
    const size_t at = line.find("@@");
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 2));
    std::string word;
    long number = 0;
    std::string name;
    // "@@CUT 17 fsync" gives CUT, 17 and fsync. Where no number follows the word, `name` stays
    // empty, so FAILED takes its text from the line itself.
    words >> word >> number >> name;
    // The held call counts as well: a run cut at 3 lists three names.
    if (word == "CALL" || word == "CUT") report.calls.push_back(name);
    if (word == "CUT") report.cutAt = number;
    if (word == "END") report.ended = true;
    if (word == "FAILED") report.failure = line.substr(at);
  }
  return report;
}
