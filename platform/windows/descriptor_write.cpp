// A console takes the text as UTF-16 through WriteConsoleW, so that the
// glyphs show whatever the console's code page; anything else (a pipe, a
// file) takes the bytes as they are.
#include "platform/descriptor_write.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/windows/system.h"

namespace kelvo::platform {
namespace {

// A console takes a bounded piece at a time; a pipe or file takes any size,
// and a bound keeps the count within a DWORD.
constexpr std::size_t console_piece = 1 << 14;
constexpr std::size_t file_piece = 1 << 20;

int write_console(HANDLE console, std::string_view bytes) {
  const std::wstring wide = windows::wide_from_utf8(bytes);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    std::size_t size = std::min(rest.size(), console_piece);
    // A surrogate pair stays in one piece.
    if (size < rest.size() && rest[size - 1] >= 0xD800 && rest[size - 1] <= 0xDBFF) --size;
    DWORD written = 0;
    if (::WriteConsoleW(console, rest.data(), static_cast<DWORD>(size), &written, nullptr) == 0)
      return windows::errno_from_error(::GetLastError());
    if (written == 0) return EIO;
    rest.remove_prefix(written);
  }
  return 0;
}

}  // namespace

int write_fully(int fd, std::string_view bytes) {
  const HANDLE handle = windows::handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  if (windows::is_console(handle)) return write_console(handle, bytes);
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min(bytes.size(), file_piece));
    if (::WriteFile(handle, bytes.data(), size, &written, nullptr) == 0)
      return windows::errno_from_error(::GetLastError());
    if (written == 0) return EIO;
    bytes.remove_prefix(written);
  }
  return 0;
}

}  // namespace kelvo::platform
