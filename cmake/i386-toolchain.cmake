# Cross-building for 32-bit x86 Linux (the x87 unit, no 128-bit integers)
# with Debian's cross compiler and its i386 C library (g++-i686-linux-gnu,
# libc6-dev-i386-cross). An x86-64 kernel runs the programs itself (qemu's x87
# unit differs from the processor's in its flags), so the dynamic ones (the
# tests) name that library's loader and folder; the kelvo program links
# statically as on other systems (cmake/static.cmake gives it neither).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--dynamic-linker=/usr/i686-linux-gnu/lib/ld-linux.so.2")
set(CMAKE_BUILD_RPATH /usr/i686-linux-gnu/lib)
