/*
 * Copies the arguments into strings unchanged, the program's name first.
 */
#include "platform/program_arguments.h"

namespace kelvo::platform {

std::vector<std::string> program_arguments(int argc, char* argv[]) { return {argv, argv + argc}; }

}  // namespace kelvo::platform
