# libkelvo: the layers' objects in one library, shared (with a soname from
# the project's major version) and static, both named kelvo. Where a system
# has no shared libraries of ours (Windows, the page), only the static one.
# Debian's multiarch folder for the libraries, where the compiler has one
# (pkg-config's and the loader's paths include it under /usr and /usr/local).
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)

get_property(kelvo_layer_targets GLOBAL PROPERTY kelvo_layers)
set(kelvo_library_objects)
foreach(layer IN LISTS kelvo_layer_targets)
  list(APPEND kelvo_library_objects $<TARGET_OBJECTS:${layer}>)
endforeach()

add_library(kelvo_static STATIC ${kelvo_library_objects})
set_target_properties(kelvo_static PROPERTIES OUTPUT_NAME kelvo)
target_link_libraries(kelvo_static PUBLIC Threads::Threads)
target_include_directories(kelvo_static PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                                               $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
add_library(kelvo::static ALIAS kelvo_static)

set(KELVO_SHARED_LIBRARY OFF)
if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT KELVO_SANITIZE AND NOT KELVO_FUZZ)
  set(KELVO_SHARED_LIBRARY ON)
endif()
if(KELVO_SHARED_LIBRARY)
  add_library(kelvo_shared SHARED ${kelvo_library_objects})
  set_target_properties(kelvo_shared PROPERTIES OUTPUT_NAME kelvo VERSION ${PROJECT_VERSION}
                        SOVERSION ${PROJECT_VERSION_MAJOR} LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/kelvo.map)
  target_link_libraries(kelvo_shared PRIVATE Threads::Threads)
  # The C++ support libraries are linked in, so that a C program needs only
  # the C library beside it, and the exports are the interface's.
  target_link_options(kelvo_shared PRIVATE -static-libstdc++ -static-libgcc
                      LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/kelvo.map LINKER:--no-undefined
                      LINKER:--exclude-libs,ALL)
  target_include_directories(kelvo_shared PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                                                 $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  add_library(kelvo::kelvo ALIAS kelvo_shared)
else()
  add_library(kelvo::kelvo ALIAS kelvo_static)
endif()

# The installed library: the header, both libraries, kelvo.pc and the CMake
# package (find_package(kelvo), then kelvo::kelvo, or kelvo::static).
# Windows' ZIP and the page carry the program alone.
if(WIN32 OR EMSCRIPTEN)
  return()
endif()
include(CMakePackageConfigHelpers)
set(kelvo_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kelvo)
set_target_properties(kelvo_static PROPERTIES EXPORT_NAME static)
install(TARGETS kelvo_static EXPORT kelvo_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
if(KELVO_SHARED_LIBRARY)
  set_target_properties(kelvo_shared PROPERTIES EXPORT_NAME kelvo)
  install(TARGETS kelvo_shared EXPORT kelvo_targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_SKIP)
  install(TARGETS kelvo_shared LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development NAMELINK_ONLY)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/kelvo/kelvo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvo
        COMPONENT development)
install(EXPORT kelvo_targets NAMESPACE kelvo:: FILE kelvo-targets.cmake DESTINATION ${kelvo_cmake_dir}
        COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kelvo-config.cmake.in
                              ${PROJECT_BINARY_DIR}/kelvo-config.cmake INSTALL_DESTINATION ${kelvo_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kelvo-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kelvo-config.cmake ${PROJECT_BINARY_DIR}/kelvo-config-version.cmake
        DESTINATION ${kelvo_cmake_dir} COMPONENT development)
# kelvo.pc finds its prefix from where it lies, so that a tree installed
# anywhere (--prefix, DESTDIR) is read right.
file(RELATIVE_PATH kelvo_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" kelvo_pc_to_prefix "${kelvo_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelvo.pc.in ${PROJECT_BINARY_DIR}/kelvo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelvo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
