# Cross-building for 64-bit RISC-V Linux (binary128 long double, as on
# aarch64) with Debian's cross compiler and the riscv64 C library of
# libc6-dev-riscv64-cross (/usr/riscv64-linux-gnu); the tests run under
# user-mode qemu with that library's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_C_COMPILER riscv64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE riscv64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64 -L /usr/riscv64-linux-gnu)
