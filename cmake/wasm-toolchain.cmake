# WebAssembly for the page, with Debian's emscripten (its own toolchain file
# does the work). Every error report of the program is an exception, so they
# are on everywhere. The software unit needs no library.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
# Debian's emscripten runs the machine's node on JavaScript modules of its own
# (acorn among them) that it finds only through NODE_PATH; the configure step
# and every compile and link get it, so the preset needs nothing set by hand.
set(KELVO_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${KELVO_NODE_PATH})
set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=${KELVO_NODE_PATH})
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=${KELVO_NODE_PATH})
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=${KELVO_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${KELVO_NODE_PATH})
