# libkelvo: the layers' objects in one library, shared (with a soname from
# the project's major version) and static, both named kelvo. Where a system
# has no shared libraries of ours (Windows, the page), only the static one.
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
