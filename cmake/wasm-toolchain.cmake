# WebAssembly for the page, with Debian's emscripten (its own toolchain file
# does the work). Every error report of the program is an exception, so they
# are on everywhere. The software unit needs no library.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
