# Installation, the Debian package and the tests of what gets installed.
# The version is project()'s alone: the man page receives it here through
# configure_file, the package through CPack's defaults, and the program's
# --version through its compile definition.
include(GNUInstallDirs)

# The man page's date; move it with the version.
set(KELVO_RELEASE_DATE "2026-12-22")

configure_file(${PROJECT_SOURCE_DIR}/man/kelvo.1.in ${PROJECT_BINARY_DIR}/man/kelvo.1 @ONLY)

# Windows has its own package, a ZIP.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-package.cmake)
  return()
endif()

install(TARGETS kelvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/man/kelvo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian-copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/completion/kelvo.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kelvo COMPONENT program)

# Packagers set these when they configure: who answers for the package, and
# the package's own revision of the release (Version: 1.0-1).
set(KELVO_PACKAGE_MAINTAINER "kelvo developers <kelvo@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(KELVO_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvo)
# As Debian splits a library: the program (kelvo), the shared library under
# its soname's name (libkelvo1), and what building against it needs
# (libkelvo-dev: the header, the link name, the static library, kelvo.pc and
# the CMake package), which depends on the exact libkelvo1.
set(KELVO_LIBRARY_PACKAGE libkelvo${PROJECT_VERSION_MAJOR})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program library development)
if(NOT KELVO_SHARED_LIBRARY)
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL library)
endif()
if(TARGET kelvo_python)
  list(APPEND CPACK_COMPONENTS_ALL python3)
endif()
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME kelvo)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${KELVO_LIBRARY_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkelvo-dev)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS ON)
# The library's shlibs file, written here rather than by cpack, whose switch
# for it holds for every package and warns of each shared object without a
# soname, as a Python extension module has none.
file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs
     "libkelvo ${PROJECT_VERSION_MAJOR} ${KELVO_LIBRARY_PACKAGE} (= ${PROJECT_VERSION}-${KELVO_PACKAGE_RELEASE})\n")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${KELVO_LIBRARY_PACKAGE} (= ${PROJECT_VERSION}-${KELVO_PACKAGE_RELEASE})")
if(NOT KELVO_SHARED_LIBRARY)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "")
endif()
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
# The library cache comes up to date by dpkg's ldconfig trigger, as lintian
# asks; the scripts given stop cpack writing ones that call ldconfig.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian-library/triggers
    ${PROJECT_SOURCE_DIR}/cmake/debian-library/postinst ${PROJECT_SOURCE_DIR}/cmake/debian-library/postrm
    ${PROJECT_BINARY_DIR}/debian/shlibs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "radio noise figures of kelvo as a C library
libkelvo computes the external radio noise of five environments (business,
residential, rural, quiet rural, galactic) between 0.3 and 1000 MHz, with the
received-noise report and the receiving system's figures, exactly as the
kelvo program's machine formats give them.
.
This package holds the shared library.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "radio noise figures of kelvo as a C library (development files)
libkelvo computes the external radio noise of five environments between 0.3
and 1000 MHz, with the received-noise report and the receiving system's
figures, exactly as the kelvo program's machine formats give them.
.
This package holds the C header, the static library, the pkg-config file and
the CMake package.")
# The module as Debian packages an extension (python3-kelvo): in the
# dist-packages folder that Debian's python3 reads whatever prefix the tree
# installs into, hence a component of its own beside `python`, which only the
# package takes. It links the static library, so dpkg-shlibdeps finds no
# libkelvo1 in it; what it needs of Python and numpy is what dh_python3 and
# dh_numpy3 would write for a module built against these: this Python's
# minor version, and numpy's ABI with the oldest numpy of its C API
# (/usr/share/numpy3/versions), since pybind11 calls numpy's C API table.
if(TARGET kelvo_python)
  install(TARGETS kelvo_python LIBRARY DESTINATION lib/python3/dist-packages COMPONENT python3 EXCLUDE_FROM_ALL)
  math(EXPR kelvo_python_next "${Python_VERSION_MINOR} + 1")
  set(kelvo_python_depends
      "python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}~), python3 (<< ${Python_VERSION_MAJOR}.${kelvo_python_next})")
  set(kelvo_numpy_versions /usr/share/numpy3/versions)
  if(EXISTS ${kelvo_numpy_versions})
    file(STRINGS ${kelvo_numpy_versions} kelvo_numpy_abi REGEX "^abi ")
    file(STRINGS ${kelvo_numpy_versions} kelvo_numpy_min REGEX "^api-min-version ")
    string(REGEX REPLACE "^abi +" "" kelvo_numpy_abi "${kelvo_numpy_abi}")
    string(REGEX REPLACE "^api-min-version +" "" kelvo_numpy_min "${kelvo_numpy_min}")
    string(APPEND kelvo_python_depends ", python3-numpy (>= ${kelvo_numpy_min}), python3-numpy-abi${kelvo_numpy_abi}")
  else()
    string(APPEND kelvo_python_depends ", python3-numpy")
  endif()
  set(CPACK_DEBIAN_PYTHON3_PACKAGE_NAME python3-kelvo)
  set(CPACK_DEBIAN_PYTHON3_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON3_PACKAGE_DEPENDS "${kelvo_python_depends}")
  set(CPACK_DEBIAN_PYTHON3_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PYTHON3_DESCRIPTION
      "radio noise figures of kelvo for Python 3
The kelvo module computes the external radio noise of five environments
(business, residential, rural, quiet rural, galactic) between 0.3 and
1000 MHz, with the received-noise report and the receiving system's figures,
for one frequency or a numpy array of them, exactly as the kelvo program's
CSV gives them. It also runs the program's dialogue.
.
This package holds the module for Python 3.")
endif()
foreach(package IN ITEMS ${KELVO_LIBRARY_PACKAGE} libkelvo-dev python3-kelvo)
  if(package STREQUAL KELVO_LIBRARY_PACKAGE AND NOT KELVO_SHARED_LIBRARY)
    continue()
  endif()
  if(package STREQUAL python3-kelvo AND NOT TARGET kelvo_python)
    continue()
  endif()
  set(component development)
  if(package STREQUAL KELVO_LIBRARY_PACKAGE)
    set(component library)
  elseif(package STREQUAL python3-kelvo)
    set(component python3)
  endif()
  # The package's own, not the install tree's (a package's component only).
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian-copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          RENAME copyright COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
if(KELVO_SHARED_LIBRARY)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian-library/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${KELVO_LIBRARY_PACKAGE}
          COMPONENT library EXCLUDE_FROM_ALL)
endif()
set(CPACK_PACKAGE_VENDOR "the kelvo developers")
set(CPACK_PACKAGE_CONTACT "${KELVO_PACKAGE_MAINTAINER}")
# Each package's description names its synopsis on its first line: left
# unset, cpack's summary is its own default, which it does not put in front.
set(kelvo_program_summary "console calculator of man-made and galactic radio noise")
set(CPACK_PACKAGE_DESCRIPTION
    "kelvo estimates the external radio noise that man-made and galactic sources
bring to a receiver between 0.3 and 1000 MHz, in five environments (business,
residential, rural, quiet rural, galactic), from the straight-line model
c - d*log10(f). It turns one noise density into receiver figures: the noise
factor above kT0, the noise power in dBW and dBm, the noise voltage across a
50-ohm input, the field strength in uV/m and dBuV/m and the power density.
It runs as an interactive dialogue, or from scripts with options, CSV, TSV or
JSON Lines output, frequency sweeps and an SVG noise plot.")
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "${kelvo_program_summary}
${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # kelvo_<version>-<revision>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_RELEASE "${KELVO_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The package's Debian changelog entry, dated by the release.
function(kelvo_debian_date iso out)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" matched "${iso}")
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  # The weekday by Sakamoto's rule, 0 for Sunday.
  set(shifts 0 3 2 5 0 3 5 1 4 6 2 4)
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR index "${month} - 1")
  list(GET shifts ${index} shift)
  list(GET months ${index} month_name)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${shift} + ${day}) % 7")
  list(GET weekdays ${weekday} weekday_name)
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
kelvo_debian_date(${KELVO_RELEASE_DATE} KELVO_DEBIAN_DATE)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian-changelog.in
               ${PROJECT_BINARY_DIR}/debian/changelog.Debian @ONLY)
# Gives the staged files Debian's shape before they are packed
# (cmake/debian-staging.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian-staging.cmake)
set(CPACK_KELVO_DEBIAN_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog.Debian)

# A dynamic program's dependencies come from dpkg-shlibdeps. The static one
# needs no package at all (cmake/debian-static.cmake), and carries lintian's
# note on its link (cmake/lintian-overrides*). Which link the program gets
# is settled at the end of the configure (cmake/static.cmake).
function(kelvo_debian_dependencies)
  get_property(static GLOBAL PROPERTY kelvo_links_fully_static)
  get_property(overrides GLOBAL PROPERTY kelvo_lintian_overrides)
  if(static)
    set(settings "set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_KELVO_LINTIAN_OVERRIDES ${overrides})
include(${PROJECT_SOURCE_DIR}/cmake/debian-static.cmake)
")
  else()
    set(settings "set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)\n")
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/debian/cpack-settings.cmake "${settings}")
endfunction()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/debian/cpack-settings.cmake)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kelvo_debian_dependencies)
include(CPack)
