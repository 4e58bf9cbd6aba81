// A page has no file system of its own: the whole text goes to the page under
// the file's name (the chart the form shows), which is as atomic as a rename.
#include "platform/file_output.h"

#include "platform/web/page_bridge.h"

namespace kelvo::platform {

std::size_t file_name_start(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

FileOutputStatus write_file_atomically(const std::string& path, std::string_view text) {
  web::hand_over_file(path.c_str(), text.data(), text.size());
  return {};
}

}  // namespace kelvo::platform
