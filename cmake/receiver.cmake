# Two tools beside the tests: the sample chart that CI renders to a picture
# (tests/CMakeLists.txt checks it is well formed), and the receiver figures'
# bytes.
if(BUILD_TESTING)
  add_executable(plot_sample tests/plot_sample.cpp)
  target_link_libraries(plot_sample PRIVATE kelvo_plot kelvo_receiver kelvo_platform)
  # The figures of rows from standard input, for comparing builds for other
  # systems (.ci/receiver_bytes.sh).
  add_executable(receiver_bytes tests/receiver_bytes.cpp)
  target_link_libraries(receiver_bytes PRIVATE kelvo_receiver)
endif()

# The receiver figures are double-double arithmetic that needs each double
# operation rounded once: on 32-bit x86 the default x87 code would round
# twice (receiver/double_double.cpp asserts FLT_EVAL_METHOD == 0).
# WebAssembly, which emscripten calls x86 with 4-byte pointers, rounds each
# operation once already and has no such options.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4
   AND NOT EMSCRIPTEN)
  target_compile_options(kelvo_receiver PRIVATE -msse2 -mfpmath=sse)
endif()
