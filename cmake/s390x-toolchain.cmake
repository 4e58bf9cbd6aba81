# Cross-building for s390x Linux (big-endian, binary128 long double) with
# Debian's cross compiler and the s390x libraries installed through multiarch
# (/usr/lib/s390x-linux-gnu); the tests run under user-mode qemu with the
# s390x C library's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
