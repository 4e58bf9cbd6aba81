// The page's files are those of emscripten's file system, read as on POSIX.
#include "platform/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kelvo::platform {

int read_whole_file(const std::string& path, std::string& text) {
  const bool standard_input = path == "-";
  const int fd = standard_input ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat status {};
  // A directory opens for reading on some systems and reads as an error on
  // others: refused alike.
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    if (!standard_input) ::close(fd);
    return EISDIR;
  }
  int error = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  if (!standard_input) ::close(fd);
  return error;
}

}  // namespace kelvo::platform
