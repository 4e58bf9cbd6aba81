# Tests of the receiver figures, the noise chart and the file output, and the
# sample chart that CI renders to a picture.
if(BUILD_TESTING)
  target_link_libraries(receiver_test PRIVATE kelvo_receiver)
  target_link_libraries(plot_test PRIVATE kelvo_plot kelvo_receiver)

  add_executable(plot_sample tests/plot_sample.cpp)
  target_link_libraries(plot_sample PRIVATE kelvo_plot kelvo_receiver kelvo_platform)
  add_test(NAME plot_sample_well_formed
           COMMAND sh -c "$KELVO_EMULATOR \"$1\" \"$2\" && xmllint --noout \"$2\""
                   sh $<TARGET_FILE:plot_sample> ${CMAKE_BINARY_DIR}/noise_chart_sample.svg)
endif()
