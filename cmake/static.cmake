# The kelvo executable links as a static position-independent program: a run
# then skips the dynamic loader's symbol binding for the C++ library, which is
# most of a short run's cost. Plain -static is not used: its start-up registers
# the frame tables, and the first exception thrown then sorts every unwind
# entry. Where the toolchain cannot make a static PIE, or a library kelvo needs
# has no static archive, only the C++ and GCC support libraries are linked in.
# Sanitizer builds (KELVO_SANITIZE, or -fsanitize in CMAKE_CXX_FLAGS) stay
# dynamic: their run-time libraries need it. Only the kelvo executable is
# affected: test programs and benchmarks link as usual.
include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)

set(kelvo_static_default ON)
if(KELVO_SANITIZE OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(kelvo_static_default OFF)
endif()
option(KELVO_STATIC "Link the kelvo executable statically (static PIE where possible)"
       ${kelvo_static_default})

# Makes everything that goes into `target` position-independent and replaces
# each shared library named by its path (find_library, pkg-config targets) with
# the static archive beside it. Paths with no archive are appended to the
# global property kelvo_static_missing.
function(kelvo_prepare_static target)
  get_property(seen GLOBAL PROPERTY kelvo_static_seen)
  if(target IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY kelvo_static_seen ${target})
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE ON)
  endif()
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(items ${target} ${property})
    if(NOT items)
      continue()
    endif()
    set(rewritten "")
    foreach(item IN LISTS items)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" name "${item}")
      if(TARGET "${name}")
        kelvo_prepare_static("${name}")
      elseif(name MATCHES "^(/.*)\\.so(\\.[0-9.]+)?$")
        if(EXISTS "${CMAKE_MATCH_1}.a")
          string(REPLACE "${name}" "${CMAKE_MATCH_1}.a" item "${item}")
        else()
          set_property(GLOBAL APPEND PROPERTY kelvo_static_missing "${name}")
        endif()
      endif()
      list(APPEND rewritten "${item}")
    endforeach()
    set_property(TARGET ${target} PROPERTY ${property} "${rewritten}")
  endforeach()
endfunction()

# Run at the end of the top directory, once every library is linked in.
function(kelvo_link_static)
  if(KELVO_HAVE_STATIC_PIE)
    kelvo_prepare_static(kelvo)
    get_property(missing GLOBAL PROPERTY kelvo_static_missing)
    if(NOT missing)
      # Neither the loader nor the run path that a toolchain may give its
      # dynamic programs (cmake/i386-toolchain.cmake): with either, a static
      # PIE fails at its start.
      target_link_options(kelvo PRIVATE -static-pie LINKER:--no-dynamic-linker)
      set_target_properties(kelvo PROPERTIES SKIP_BUILD_RPATH ON)
      # The program relocates itself at start; packed relative relocations
      # make that a short loop over a bitmap.
      if(KELVO_HAVE_RELR)
        target_link_options(kelvo PRIVATE LINKER:-z,pack-relative-relocs)
      endif()
      set_property(GLOBAL PROPERTY kelvo_links_fully_static ON)  # the package needs no library
      return()
    endif()
    message(STATUS "kelvo links shared libraries with no static archive: ${missing}")
  endif()
  if(KELVO_HAVE_STATIC_LIBSTDCXX)
    target_link_options(kelvo PRIVATE -static-libstdc++ -static-libgcc)
  else()
    message(STATUS "kelvo links dynamically: the toolchain cannot link it statically")
  endif()
endfunction()

if(KELVO_STATIC AND NOT KELVO_SANITIZE)
  set(kelvo_probe [[
    #include <cstdio>
    #include <stdexcept>
    int main(int argc, char**) {
      try { if (argc > 5) throw std::runtime_error("probe"); } catch (...) { return 1; }
      std::puts("");
      return 0;
    }
  ]])
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("${kelvo_probe}" KELVO_HAVE_STATIC_PIE)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  # Run, not only linked: a C library older than its linker leaves packed
  # relocations undone, and the probe's pointer then points nowhere.
  if(KELVO_HAVE_STATIC_PIE AND NOT CMAKE_CROSSCOMPILING)
    set(CMAKE_REQUIRED_FLAGS -fPIE)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie LINKER:-z,pack-relative-relocs)
    check_cxx_source_runs([[
      static const char* const word = "relocated";
      static const char* const* volatile where = &word;
      int main() { return (*where)[0] == 'r' ? 0 : 1; }
    ]] KELVO_HAVE_RELR)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
  endif()
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-libstdc++ -static-libgcc)
  check_cxx_source_compiles("${kelvo_probe}" KELVO_HAVE_STATIC_LIBSTDCXX)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kelvo_link_static)
endif()
