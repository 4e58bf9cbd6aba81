// The one place that writes files. A target that exists and is not a regular
// file (a device such as /dev/null, a FIFO, a socket, a terminal) is opened
// and written in place, as a shell's redirection does. A regular file, or a
// new one, is replaced as a whole: the text goes to a temporary file beside
// the target (same directory, so the rename cannot cross file systems),
// reaches the disk, and only then takes the target's name. On any failure an
// existing target is left as it was and nothing is left beside it, so a
// reader sees either the old file or the whole new one; a kill while the text
// is written leaves nothing behind either.
//
// A symbolic link is followed: the file written is the one it names, and the
// link stays. A target the user may not write is refused with the cause, as
// `>` refuses it. The new file keeps the replaced file's permission bits
// (never set-uid, set-gid or sticky) and, where the user may give them, its
// owner and group; a new file gets what creating it would give (0666 less
// the umask). Other hard links to a replaced file keep the old text.
#pragma once

#include <string>
#include <string_view>

namespace kelvo::platform {

enum class FileStep {
  none,              // success
  follow_link,       // a loop of symbolic links
  open_target,       // the target may not be written (or is a directory)
  create_temporary,  // the directory is missing, not a directory or not writable
  set_permissions,
  write,
  sync,
  close,
  rename,
};

struct FileOutputStatus {
  FileStep failed_step = FileStep::none;
  int error_number = 0;  // errno of the failed step
  bool ok() const { return failed_step == FileStep::none; }
};

// Where the path's last component, the file's own name, begins: past the
// last separator the system knows, or 0.
std::size_t file_name_start(std::string_view path);

// Writes text to path as above; the directory is synced after the rename
// (best effort: the target is replaced by then).
FileOutputStatus write_file_atomically(const std::string& path, std::string_view text);

// "PATH: cannot STEP: REASON", for one line on standard error after the
// program's name. PATH is the file's name as the line shows it: a caller
// that writes the line to a person passes it quoted (control and non-UTF-8
// bytes escaped, a long name cut), which is not this layer's business.
std::string file_output_message(const std::string& path, const FileOutputStatus& status);

}  // namespace kelvo::platform
