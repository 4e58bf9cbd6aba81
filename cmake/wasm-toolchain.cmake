# WebAssembly for the page, with Debian's emscripten (its own toolchain file
# does the work). Every error report of the program is an exception, so they
# are on everywhere; the libraries of the software unit (GMP and MPFR built
# for wasm, see .ci/web-mpfr.sh) are looked for in <build>/deps.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
list(APPEND CMAKE_FIND_ROOT_PATH "${CMAKE_BINARY_DIR}/deps")
