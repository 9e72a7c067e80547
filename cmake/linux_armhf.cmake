# Cross-building for 32-bit ARM Linux with hardware floating point (Raspberry Pi OS's armhf, every
# Pi from the 2 on) with Debian's g++-arm-linux-gnueabihf; zlib from Debian's armhf multiarch
# package, which it finds itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(DUSKINST_LINUX_SYSROOT /usr/arm-linux-gnueabihf)  # where qemu-user finds the dynamic loader
