// The program's arguments as UTF-8 text, its name first, as the command line
// parser takes them. Where the system passes arguments as bytes they are
// argv itself; where it keeps the command line in UTF-16 (Windows, whose
// argv is in a legacy code page that cannot hold every name) they are read
// again from there.
#pragma once

#include <string>
#include <vector>

namespace kelvo::platform {

std::vector<std::string> program_arguments(int argc, char* argv[]);

}  // namespace kelvo::platform
