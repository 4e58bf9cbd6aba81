// Reading a whole file of the user's, or standard input for "-", as bytes.
// The name is UTF-8, as the program's arguments are.
#pragma once

#include <string>

namespace kelvo::platform {

// The file's bytes into text; 0 when it was all read, else the errno of the
// failure (ENOENT, EACCES, EISDIR, EIO ...).
int read_whole_file(const std::string& path, std::string& text);

}  // namespace kelvo::platform
