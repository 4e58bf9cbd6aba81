// Atomic replacement of a file through a temporary beside it.
#include "platform/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kelvo::platform {
namespace {

// The temporary's name is ".NAME.XXXXXX" beside the target; NAME is cut so
// that the whole stays within the usual 255-byte limit of a file name.
constexpr std::size_t longest_name_part = 200;

std::string temporary_template(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > longest_name_part) name.resize(longest_name_part);
  return directory + "." + name + ".XXXXXX";
}

// The mode for the new file: the replaced file's, or the default for a new
// one. The umask can only be read by setting it, so it is set back at once;
// the program has one thread.
mode_t new_file_mode(const std::string& path) {
  struct stat existing {};
  if (lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void sync_directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string_view step_text(FileStep step) {
  switch (step) {
    case FileStep::none: return "write it";
    case FileStep::create_temporary: return "create a temporary file beside it";
    case FileStep::set_permissions: return "set the temporary file's permissions";
    case FileStep::write: return "write the temporary file";
    case FileStep::sync: return "sync the temporary file";
    case FileStep::close: return "close the temporary file";
    case FileStep::rename: return "rename the temporary file over it";
  }
  return "write it";
}

}  // namespace

FileOutputStatus write_file_atomically(const std::string& path, std::string_view text, FileSync sync) {
  std::string temporary = temporary_template(path);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return {FileStep::create_temporary, errno};

  FileOutputStatus status;
  auto fail = [&](FileStep step) {
    if (status.ok()) status = {step, errno};
  };
  if (::fchmod(fd, new_file_mode(path)) != 0) fail(FileStep::set_permissions);
  if (status.ok() && !write_all(fd, text)) fail(FileStep::write);
  if (status.ok() && sync == FileSync::yes && ::fsync(fd) != 0) fail(FileStep::sync);
  // A close error can be the first report of a failed write (NFS, quotas).
  if (::close(fd) != 0) fail(FileStep::close);
  if (status.ok() && ::rename(temporary.c_str(), path.c_str()) != 0) fail(FileStep::rename);
  if (!status.ok()) {
    ::unlink(temporary.c_str());
    return status;
  }
  if (sync == FileSync::yes) sync_directory_of(path);
  return status;
}

std::string file_output_message(const std::string& path, const FileOutputStatus& status) {
  std::string message = path + ": cannot ";
  message += step_text(status.failed_step);
  if (status.error_number != 0) {
    message += ": ";
    message += std::strerror(status.error_number);
  }
  return message;
}

}  // namespace kelvo::platform
