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
