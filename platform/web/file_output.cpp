// A page has no file system of its own: the whole text goes to the page under
// the file's name (the chart the form shows), which is as atomic as a rename.
#include "platform/file_output.h"

#include <cstring>

#include "platform/web/page_bridge.h"

namespace kelvo::platform {

FileOutputStatus write_file_atomically(const std::string& path, std::string_view text) {
  web::hand_over_file(path.c_str(), text.data(), text.size());
  return {};
}

std::string file_output_message(const std::string& path, const FileOutputStatus& status) {
  std::string message = path + ": cannot write";
  if (status.error_number != 0) {
    message += ": ";
    message += std::strerror(status.error_number);
  }
  return message;
}

}  // namespace kelvo::platform
