# The decimal text of floating-point values (text/decimal_text.h): the C++
# library's std::to_chars where it converts floating point, else {fmt} in
# header-only mode (Debian's libfmt-dev), which needs nothing at run time.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
  #include <charconv>
  int main() {
    char text[32];
    return std::to_chars(text, text + 32, 0.5).ptr == text ? 1 : 0;
  }
]] KELVO_HAVE_FLOAT_TO_CHARS)

if(KELVO_HAVE_FLOAT_TO_CHARS)
  set(KELVO_DECIMAL_TEXT charconv)
else()
  # The host's headers, also for a cross build (the headers need no library).
  find_path(FMT_INCLUDE_DIR fmt/format.h PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
  if(NOT FMT_INCLUDE_DIR)
    message(FATAL_ERROR "This C++ library has no floating-point std::to_chars: "
                        "kelvo needs {fmt}'s headers (Debian: libfmt-dev)")
  endif()
  set(KELVO_DECIMAL_TEXT fmt)
  # Only fmt/ is seen, not the host's other headers beside it.
  set(kelvo_fmt_include ${CMAKE_BINARY_DIR}/fmt-include)
  file(MAKE_DIRECTORY ${kelvo_fmt_include})
  file(CREATE_LINK ${FMT_INCLUDE_DIR}/fmt ${kelvo_fmt_include}/fmt SYMBOLIC)
  target_include_directories(kelvo_text SYSTEM PRIVATE ${kelvo_fmt_include})
  target_compile_definitions(kelvo_text PRIVATE FMT_HEADER_ONLY)
endif()
target_sources(kelvo_text PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/text/${KELVO_DECIMAL_TEXT}/decimal_text.cpp)
message(STATUS "kelvo decimal text: ${KELVO_DECIMAL_TEXT}")
