# Cross-building for 64-bit little-endian POWER Linux (ppc64el; long double
# is the IBM double-double pair, so the tests whose reference is the C
# library's long double skip) with Debian's cross compiler and the ppc64el C
# library of libc6-dev-ppc64el-cross (/usr/powerpc64le-linux-gnu); the tests
# run under user-mode qemu with that library's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMAKE_C_COMPILER powerpc64le-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER powerpc64le-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE powerpc64le-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le -L /usr/powerpc64le-linux-gnu)
