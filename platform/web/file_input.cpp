// Standard input is the page's, as the dialogue's keys are: the bytes the
// page gives the run (the form's list of frequencies), up to their end.
// Emscripten's own standard input would ask for a line in a browser dialog
// on the page's thread and read nothing in the worker. A named file is read
// from the module's file system, which holds none of the visitor's files.
#include "platform/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/web/page_bridge.h"

namespace kelvo::platform {
namespace {

int read_page_input(std::string& text) {
  char buffer[65536];
  for (;;) {
    const std::size_t n = web::take_input(buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, n);
      continue;
    }
    // The terminal's input never ends: the break key is the way out of a
    // read there, as a read from a terminal is interrupted.
    if (web::break_pending()) return EINTR;
    if (web::wait_input(-1) == web::InputWait::ended) return 0;
  }
}

}  // namespace

int read_whole_file(const std::string& path, std::string& text) {
  if (path == "-") return read_page_input(text);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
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
  ::close(fd);
  return error;
}

}  // namespace kelvo::platform
