# Run by cpack on the staged files of the Debian package, before they are
# packed: the layout Debian's policy asks for, which a plain `cmake --install`
# does not need. The program's changelog goes by Debian's name for it; the
# manual pages and both changelogs are compressed with gzip -9n (no name, no
# time stamp, so the package is reproducible); the licence stands whole in
# the copyright file, so no second copy is shipped.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/kelvo")
if(NOT EXISTS "${doc}/copyright")
  message(FATAL_ERROR "debian-staging: no ${doc}/copyright in the staged files")
endif()

file(COPY_FILE "${CPACK_KELVO_DEBIAN_CHANGELOG}" "${doc}/changelog.Debian")
file(RENAME "${doc}/CHANGELOG.md" "${doc}/changelog")
file(REMOVE "${doc}/LICENSE")
file(GLOB pages "${root}/share/man/man*/*")
foreach(file IN LISTS pages ITEMS "${doc}/changelog" "${doc}/changelog.Debian")
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "debian-staging: gzip -9nf ${file} failed (${status})")
  endif()
endforeach()

if(CPACK_KELVO_LINTIAN_OVERRIDES)
  file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
  file(COPY_FILE "${CPACK_KELVO_LINTIAN_OVERRIDES}" "${root}/share/lintian/overrides/kelvo")
endif()
