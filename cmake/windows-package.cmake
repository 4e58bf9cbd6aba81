# The package for Windows users: kelvo-VERSION-win64.zip, one folder of that
# name holding kelvo.exe and the documents as text files that any editor
# opens (the bytes as they are, LF line ends).
install(TARGETS kelvo RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION . RENAME CHANGELOG.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VENDOR "the kelvo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console calculator of man-made and galactic radio noise")
set(CPACK_PACKAGE_FILE_NAME kelvo-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
