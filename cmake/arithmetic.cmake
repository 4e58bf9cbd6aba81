# The 80-bit arithmetic unit behind runtime/x87.h: the processor's x87
# instructions (x86 only) or the software unit in integer code (any processor).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  set(kelvo_default_arithmetic x87)
else()
  set(kelvo_default_arithmetic soft)
endif()
set(KELVO_ARITHMETIC ${kelvo_default_arithmetic} CACHE STRING "The 80-bit arithmetic unit: x87 or soft")
set_property(CACHE KELVO_ARITHMETIC PROPERTY STRINGS x87 soft)

if(KELVO_ARITHMETIC STREQUAL "x87")
  target_include_directories(kelvo_runtime PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/runtime/x87_hardware)
elseif(KELVO_ARITHMETIC STREQUAL "soft")
  target_sources(kelvo_runtime PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/runtime/x87_soft/x87_unit.cpp)
  target_include_directories(kelvo_runtime PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/runtime/x87_soft)
else()
  message(FATAL_ERROR "KELVO_ARITHMETIC must be x87 or soft, not '${KELVO_ARITHMETIC}'")
endif()
message(STATUS "kelvo arithmetic unit: ${KELVO_ARITHMETIC}")

# Where the software unit is built on an x87 processor, the tests also compare
# it with the processor's own unit.
if(KELVO_ARITHMETIC STREQUAL "soft" AND kelvo_default_arithmetic STREQUAL "x87")
  set(KELVO_COMPARE_UNITS ON)
else()
  set(KELVO_COMPARE_UNITS OFF)
endif()
