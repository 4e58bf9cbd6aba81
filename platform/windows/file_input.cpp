// The name goes to the system in UTF-16, so that any character may be in it;
// standard input is read through its C run-time descriptor, in binary.
#include "platform/file_input.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "platform/windows/system.h"

namespace kelvo::platform {

int read_whole_file(const std::string& path, std::string& text) {
  if (path == "-") {
    _setmode(0, _O_BINARY);
    char buffer[65536];
    for (;;) {
      const int n = _read(0, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0) {
        return 0;
      } else {
        return errno;
      }
    }
  }
  const HANDLE file = ::CreateFileW(windows::wide_from_utf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return windows::errno_from_error(::GetLastError());
  int error = 0;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
      error = windows::errno_from_error(::GetLastError());
      break;
    }
    if (n == 0) break;
    text.append(buffer, n);
  }
  ::CloseHandle(file);
  return error;
}

}  // namespace kelvo::platform
