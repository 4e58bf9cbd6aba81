# Cross-building kelvo.exe for 64-bit Windows with Debian's mingw-w64 compiler
# in its posix-threads variant (std::thread for a sweep's workers); the tests
# run under wine. mingw's long double is the 80-bit format, so the hardware
# unit is the default as on x86-64 Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# BOTH: a GoogleTest cross-built elsewhere is named by CMAKE_PREFIX_PATH.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# Every program links statically, the C++, GCC and threads libraries too: the
# kelvo.exe a user unzips needs no DLL beyond Windows' own, and the test
# programs run under wine without a search path for mingw's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# Quiet: wine's own notes on standard error would reach the tests that read it.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all wine)
