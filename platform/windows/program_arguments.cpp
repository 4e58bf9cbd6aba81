// The wide command line split by the system's own rules (quotes and
// backslashes as every Windows program reads them).
#include "platform/program_arguments.h"

// shellapi.h needs windows.h before it.
#include "platform/windows/system.h"

#include <shellapi.h>

namespace kelvo::platform {

std::vector<std::string> program_arguments(int argc, char* argv[]) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(windows::utf8_from_wide(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

}  // namespace kelvo::platform
