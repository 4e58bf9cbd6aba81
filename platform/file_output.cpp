// The words of a failed step, the same on every system.
#include "platform/file_output.h"

#include <cstring>
#include <string>

namespace kelvo::platform {
namespace {

// Each phrase completes "PATH: cannot ", so it starts with a bare verb and its "it" is the path.
std::string_view step_text(FileStep step) {
  switch (step) {
    case FileStep::none: return "write it";
    case FileStep::follow_link: return "follow its symbolic links";
    case FileStep::open_target: return "open it for writing";
    case FileStep::create_temporary: return "create a temporary file beside it";
    case FileStep::set_permissions: return "set the temporary file's permissions";
    case FileStep::write: return "write it";
    case FileStep::sync: return "sync it to the disk";
    case FileStep::close: return "close it";
    case FileStep::rename: return "rename the temporary file over it";
  }
  // Reached only by a value that is no enumerator.
  return "write it";
}

}  // namespace

// Call it only after a failure, since ok() is not checked: "a.txt" with open_target and EACCES
// gives "a.txt: cannot open it for writing: Permission denied".
std::string file_output_message(const std::string& path, const FileOutputStatus& status) {
  std::string message = path + ": cannot ";
  message += step_text(status.failed_step);
  // With no errno the text ends after the step, as strerror(0) names no failure.
  if (status.error_number != 0) {
    message += ": ";
    message += std::strerror(status.error_number);
  }
  return message;
}

}  // namespace kelvo::platform
