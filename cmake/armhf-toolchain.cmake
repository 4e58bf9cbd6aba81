# Cross-building for 32-bit ARM Linux with the hard-float ABI (armhf, long
# double a binary64, no 128-bit integers) with Debian's cross compiler and
# the armhf C library of libc6-dev-armhf-cross (/usr/arm-linux-gnueabihf);
# the tests run under user-mode qemu with that library's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)
