// Standard output and standard error go to the page, which never refuses
// them.
#include "platform/descriptor_write.h"

#include <cerrno>

#include "platform/web/page_bridge.h"

namespace kelvo::platform {

int write_fully(int fd, std::string_view bytes) {
  if (fd != standard_output && fd != standard_error) return EBADF;
  web::write_bytes(fd, bytes.data(), bytes.size());
  return 0;
}

}  // namespace kelvo::platform
