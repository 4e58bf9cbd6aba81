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

install(TARGETS kelvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/man/kelvo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian-copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_SOURCE_DIR}/completion/kelvo.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kelvo)

set(KELVO_PACKAGE_MAINTAINER "kelvo developers <kelvo@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VENDOR "the kelvo developers")
set(CPACK_PACKAGE_CONTACT "${KELVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console calculator of man-made and galactic radio noise")
set(CPACK_PACKAGE_DESCRIPTION
    "kelvo estimates the external radio noise that man-made and galactic sources
bring to a receiver between 0.3 and 1000 MHz, in five environments (business,
residential, rural, quiet rural, galactic), from the straight-line model
c - d*log10(f). It turns one noise density into receiver figures: the noise
factor above kT0, the noise power in dBW and dBm, the noise voltage across a
50-ohm input, the field strength in uV/m and dBuV/m and the power density.
It runs as an interactive dialogue, or from scripts with options, CSV, TSV or
JSON Lines output, frequency sweeps and an SVG noise plot.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # kelvo_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Computed from the program's shared libraries; a static program needs none.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

if(BUILD_TESTING)
  set(package_tests ${PROJECT_SOURCE_DIR}/tests/package)
  add_test(NAME man_page_lint COMMAND sh ${package_tests}/man_page_lint.sh ${PROJECT_BINARY_DIR}/man/kelvo.1)
  add_test(NAME diagnostics_documented
           COMMAND sh ${package_tests}/diagnostics_documented.sh ${PROJECT_BINARY_DIR}/man/kelvo.1
                   ${PROJECT_SOURCE_DIR}/tests/fixtures)
  add_test(NAME install_tree
           COMMAND sh ${package_tests}/install_tree.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
                   ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR}/tests/fixtures)
  add_test(NAME bash_completion COMMAND bash ${package_tests}/bash_completion.sh
                                        ${PROJECT_SOURCE_DIR}/completion/kelvo.bash)
  add_test(NAME options_documented
           COMMAND sh ${package_tests}/options_documented.sh $<TARGET_FILE:kelvo>
                   ${PROJECT_BINARY_DIR}/man/kelvo.1 ${PROJECT_SOURCE_DIR}/completion/kelvo.bash)
  set_tests_properties(man_page_lint PROPERTIES SKIP_RETURN_CODE 77)
endif()
