# Cross-building for 64-bit ARM Linux (a Raspberry Pi 3 or later on a 64-bit system) with Debian's
# g++-aarch64-linux-gnu; zlib from Debian's arm64 multiarch package, which it finds itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(DUSKINST_LINUX_SYSROOT /usr/aarch64-linux-gnu)  # where qemu-user finds the dynamic loader
