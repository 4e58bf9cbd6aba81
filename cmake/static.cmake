# The kelvo executable links statically: a run then skips the dynamic
# loader's symbol binding for the C++ library, which is most of a short run's
# cost. On Linux it is by default a static executable at a fixed address: a
# static PIE spends about 20,000 instructions at every start relocating itself
# (some 2,000 pointers in the C library's tables, a fifth of a whole piped
# dialogue), and KELVO_STATIC_PIE=ON trades them for address randomisation of
# the program's code and data (README.md, "The static link").
#
# The fixed-address link starts with crtbegin.o, the start file of a dynamic
# program, instead of the crtbeginT.o that -static selects: crtbeginT.o
# registers the frame tables at start, and the first exception then sorts
# every unwind entry (millions of instructions for a run that ends with an
# error). With --eh-frame-hdr the unwinder looks frames up in the linker's
# sorted table instead, as in a dynamic program. The compiler driver takes its
# start files from a -B directory first, so the build tree holds a copy of
# crtbegin.o under the name crtbeginT.o.
#
# Where the toolchain can make neither, or a library kelvo needs has no static
# archive, only the C++ and GCC support libraries are linked in. Sanitizer
# builds (KELVO_SANITIZE, or -fsanitize in CMAKE_CXX_FLAGS) stay dynamic: their
# run-time libraries need it. Only the kelvo executable is affected: test
# programs and benchmarks link as usual.
include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)

set(kelvo_static_default ON)
if(KELVO_SANITIZE OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(kelvo_static_default OFF)
endif()
option(KELVO_STATIC "Link the kelvo executable statically" ${kelvo_static_default})
option(KELVO_STATIC_PIE "Make the static kelvo executable position-independent (randomised addresses, a slower start)" OFF)
# The fixed-address link is made for the GNU C library's start-up; elsewhere
# (Windows) the static link stays as it was, position-independent where the
# toolchain can.
if(KELVO_STATIC_PIE OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(kelvo_static_pie ON)
else()
  set(kelvo_static_pie OFF)
endif()

# Replaces each shared library that goes into `target`, named by its path
# (find_library, pkg-config targets), with the static archive beside it, and
# with `pic` makes everything in it position-independent. Paths with no
# archive are appended to the global property kelvo_static_missing.
function(kelvo_prepare_static target pic)
  get_property(seen GLOBAL PROPERTY kelvo_static_seen)
  if(target IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY kelvo_static_seen ${target})
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(pic AND NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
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
        kelvo_prepare_static("${name}" ${pic})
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
  if(kelvo_static_pie)
    set(usable ${KELVO_HAVE_STATIC_PIE})
  else()
    set(usable ${KELVO_HAVE_STATIC_START})
  endif()
  if(usable)
    kelvo_prepare_static(kelvo ${kelvo_static_pie})
    get_property(missing GLOBAL PROPERTY kelvo_static_missing)
    if(NOT missing)
      # No run path that a toolchain may give its dynamic programs
      # (cmake/i386-toolchain.cmake): a static program has no use for it.
      set_target_properties(kelvo PROPERTIES SKIP_BUILD_RPATH ON)
      if(kelvo_static_pie)
        # Nor a loader: with one, a static PIE fails at its start.
        target_link_options(kelvo PRIVATE -static-pie LINKER:--no-dynamic-linker)
        # The program relocates itself at start; packed relative relocations
        # make that a short loop over a bitmap.
        if(KELVO_HAVE_RELR)
          target_link_options(kelvo PRIVATE LINKER:-z,pack-relative-relocs)
        endif()
        set(overrides lintian-overrides-static-pie)
      else()
        target_link_options(kelvo PRIVATE ${kelvo_static_start_options})
        set_property(TARGET kelvo APPEND PROPERTY LINK_DEPENDS ${kelvo_static_start_file})
        set(overrides lintian-overrides)
      endif()
      # The package needs no library, and carries lintian's note on the link.
      set_property(GLOBAL PROPERTY kelvo_links_fully_static ON)
      set_property(GLOBAL PROPERTY kelvo_lintian_overrides ${PROJECT_SOURCE_DIR}/cmake/${overrides})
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
  if(kelvo_static_pie)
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
  else()
    # The start file of a dynamic program, as the driver finds it.
    set(target_option "")
    if(CMAKE_CXX_COMPILER_TARGET)
      set(target_option --target=${CMAKE_CXX_COMPILER_TARGET})
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${target_option} -print-file-name=crtbegin.o
                    OUTPUT_VARIABLE crtbegin OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND IS_ABSOLUTE "${crtbegin}" AND EXISTS "${crtbegin}")
      set(start_dir ${PROJECT_BINARY_DIR}/static-start)
      file(MAKE_DIRECTORY ${start_dir})
      file(COPY_FILE ${crtbegin} ${start_dir}/crtbeginT.o ONLY_IF_DIFFERENT)
      set(kelvo_static_start_file ${start_dir}/crtbeginT.o)
      set(kelvo_static_start_options -static -B${start_dir}/ LINKER:--eh-frame-hdr)
      # Run, not only linked: the exception must find its frame through the
      # sorted table, or the probe ends in std::terminate.
      set(CMAKE_REQUIRED_LINK_OPTIONS ${kelvo_static_start_options})
      set(kelvo_start_probe [[
        #include <cstdio>
        #include <stdexcept>
        int main(int argc, char**) {
          try { if (argc < 5) throw std::runtime_error("probe"); } catch (const std::exception&) {
            std::puts("");
            return 0;
          }
          return 1;
        }
      ]])
      if(CMAKE_CROSSCOMPILING)
        check_cxx_source_compiles("${kelvo_start_probe}" KELVO_HAVE_STATIC_START)
      else()
        check_cxx_source_runs("${kelvo_start_probe}" KELVO_HAVE_STATIC_START)
      endif()
      unset(CMAKE_REQUIRED_LINK_OPTIONS)
    endif()
  endif()
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-libstdc++ -static-libgcc)
  check_cxx_source_compiles("${kelvo_probe}" KELVO_HAVE_STATIC_LIBSTDCXX)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kelvo_link_static)
endif()
