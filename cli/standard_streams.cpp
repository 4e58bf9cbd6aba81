// Telling the standard streams apart needs the devices behind them.
#include <sys/stat.h>

#include "cli/program.h"
#include "platform/terminal.h"

namespace kelvo::cli {

bool error_shares_terminal_with_output() {
  if (!platform::is_terminal(1) || !platform::is_terminal(2)) return false;
  struct stat output {};
  struct stat error {};
  if (::fstat(1, &output) != 0 || ::fstat(2, &error) != 0) return false;
  return output.st_rdev == error.st_rdev;
}

}  // namespace kelvo::cli
