// The one place that writes files: a whole text replaces a file atomically.
// The text goes to a temporary file beside the target (same directory, so the
// rename cannot cross file systems), which is closed and then renamed over the
// target. On any failure the temporary is removed and an existing target is
// left as it was, so a reader sees either the old file or the whole new one.
//
// The new file gets the permissions of the file it replaces, or for a new
// file those that creating it would give (0666 less the umask). A target that
// is a symbolic link is replaced by the file, not followed.
#pragma once

#include <string>
#include <string_view>

namespace kelvo::platform {

enum class FileStep {
  none,              // success
  create_temporary,  // the directory is missing, not a directory or not writable
  set_permissions,
  write,
  sync,
  close,
  rename,            // e.g. the target is a directory
};

struct FileOutputStatus {
  FileStep failed_step = FileStep::none;
  int error_number = 0;  // errno of the failed step
  bool ok() const { return failed_step == FileStep::none; }
};

enum class FileSync { no, yes };

// With FileSync::yes the data reach the disk before the rename, and the
// directory is synced after it (best effort: the target is replaced by then).
FileOutputStatus write_file_atomically(const std::string& path, std::string_view text,
                                       FileSync sync = FileSync::no);

// "PATH: cannot STEP: REASON", for one line on standard error after the
// program's name.
std::string file_output_message(const std::string& path, const FileOutputStatus& status);

}  // namespace kelvo::platform
