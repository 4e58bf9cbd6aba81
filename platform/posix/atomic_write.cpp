/*
 * Finds the largest write that a pipe keeps in one piece.
 */
#include "platform/atomic_write.h"

#include <limits.h>
#include <sys/stat.h>

namespace kelvo::platform {

std::size_t atomic_write_limit(int fd) {
  struct stat status {};
  // A failed fstat also gives 0.
  if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return 0;
  return PIPE_BUF;
}

}  // namespace kelvo::platform
