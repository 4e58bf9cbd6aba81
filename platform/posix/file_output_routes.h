// The two ways this system's file output replaces a regular file, named so
// that tests can take the second on a file system that has the first.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_output.h"

namespace kelvo::platform::posix {

// Through a temporary that has a name from its creation on: for file systems
// without unnamed files (O_TMPFILE) or without /proc to link one. While the
// name exists, SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGXFSZ (those left at
// their default action; the program ignores SIGXFSZ, so that a file size
// limit fails the write, which removes it too) remove it before they end the
// process. path names a regular file or nothing, with its symbolic links
// already followed.
FileOutputStatus replace_through_named_temporary(const std::string& path, std::string_view text);

}  // namespace kelvo::platform::posix
