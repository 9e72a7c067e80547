// The power-cut guest: Debian's own kernel under QEMU's emulation, an initramfs of busybox, the
// kernel's virtio and ext4 modules, our tracer and the native installer with its libraries, and
// the host tree on an ext4 disk image. The installer runs on the guest's first serial line,
// which the end-to-end terminal harness types on; the tracer reports on the second.
#pragma once

#include <string>
#include <vector>

#include "e2e/terminal_harness.h"

struct GuestKernel {
  std::string kernel;   // /boot/vmlinuz-VERSION
  std::string modules;  // /lib/modules/VERSION
  std::string missing;  // why there is no guest here; "" when there is
};
GuestKernel FindGuestKernel();

// The initramfs, made once in `work`.
std::string BuildInitramfs(const GuestKernel& kernel, const std::string& work);

// An ext4 image of `tree`'s contents; after a run, the file system recovered as at the next boot
// (e2fsck, the journal replayed) and its tree copied out into `into` (debugfs, no mount).
void MakeDiskImage(const std::string& tree, const std::string& image);
void ReadDiskImage(const std::string& image, const std::string& into);

struct GuestRun {
  std::string kernel, initramfs, image, report;
  long cut = 0;           // the tracer holds the installer at this disk call; 0: none
  std::string directory;  // the installer's working directory in the guest, under /mnt
};

// Boots the guest on `terminal` (the harness's pseudo-terminal is the guest's first serial line).
void StartGuest(Terminal& terminal, const GuestRun& run);

// What the tracer reported so far: each "@@WORD rest" line's word and rest.
struct GuestReport {
  std::vector<std::string> calls;  // the name of each disk call, in order
  long cutAt = 0;                  // the call the installer is held at, 0 while none
  bool ended = false;              // the installer's run ended (no cut)
  std::string failure;             // a step of the guest's start that failed
  std::string tail;                // the report's last lines (the kernel's too), for a failure
};
GuestReport ReadGuestReport(const std::string& reportFile);
