# Run by cpack on the staged files of the Debian package, before they are
# packed: the layout Debian's policy asks for, which a plain `cmake --install`
# does not need. The program's changelog goes by Debian's name for it; the
# manual pages and both changelogs are compressed with gzip -9n (no name, no
# time stamp, so the package is reproducible); the licence stands whole in
# the copyright file, so no second copy is shipped.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# Each package (cpack stages one folder per component) gets its changelogs
# and copyright in its own documentation folder, as Debian asks of every
# package; the program's also carries its README and its lintian note.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB components LIST_DIRECTORIES true "${staged}/*")
foreach(component_root IN LISTS components)
  set(root "${component_root}${CPACK_PACKAGING_INSTALL_PREFIX}")
  file(GLOB docs LIST_DIRECTORIES true "${root}/share/doc/*")
  foreach(doc IN LISTS docs)
    if(NOT EXISTS "${doc}/copyright")
      message(FATAL_ERROR "debian-staging: no ${doc}/copyright in the staged files")
    endif()
    file(COPY_FILE "${CPACK_KELVO_DEBIAN_CHANGELOG}" "${doc}/changelog.Debian")
    set(compressed "${doc}/changelog.Debian")
    if(EXISTS "${doc}/CHANGELOG.md")
      file(RENAME "${doc}/CHANGELOG.md" "${doc}/changelog")
      list(APPEND compressed "${doc}/changelog")
    endif()
    file(REMOVE "${doc}/LICENSE")
    foreach(file IN LISTS compressed)
      execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "debian-staging: gzip -9nf ${file} failed (${status})")
      endif()
    endforeach()
  endforeach()
  file(GLOB pages "${root}/share/man/man*/*")
  foreach(file IN LISTS pages)
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "debian-staging: gzip -9nf ${file} failed (${status})")
    endif()
  endforeach()
  if(CPACK_KELVO_LINTIAN_OVERRIDES AND EXISTS "${root}/bin/kelvo")
    file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
    file(COPY_FILE "${CPACK_KELVO_LINTIAN_OVERRIDES}" "${root}/share/lintian/overrides/kelvo")
  endif()
endforeach()
