# Read by cpack for the static program's package (cmake/packaging.cmake).
# The program links no shared library, so the package depends on nothing;
# cpack's Debian generator reports every empty Depends field as if it had
# been forgotten. That one status line is dropped; every other message passes.
function(message)
  if(NOT (ARGC EQUAL 2 AND ARGV0 STREQUAL "STATUS"
          AND ARGV1 MATCHES "^CPACK_DEBIAN_PACKAGE_DEPENDS not set"))
    _message(${ARGV})
  endif()
endfunction()
