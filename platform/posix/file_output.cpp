// File output on POSIX. A regular file is replaced through an unnamed
// temporary (O_TMPFILE) that gets a name only once its text is on the disk,
// so that a kill during the write leaves nothing; where the file system has
// no unnamed files, or /proc is missing to link one, through a named
// temporary that signal handlers remove. The process may run threads (a
// sweep's workers), so nothing here reads the umask by setting it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/descriptor_write.h"
#include "platform/file_output.h"
#include "platform/posix/file_output_routes.h"

namespace kelvo::platform {
namespace {

// As many links as the kernel follows before it says ELOOP.
constexpr int most_links = 40;

// The temporary's name is ".NAME.XXXXXX" beside the target; NAME is cut so
// that the whole stays within the usual 255-byte limit of a file name.
constexpr std::size_t longest_name_part = 200;

// "dir/" for "dir/name", "" for "name".
std::string directory_part(const std::string& path) { return path.substr(0, file_name_start(path)); }

std::string directory_to_open(const std::string& path) {
  const std::string part = directory_part(path);
  return part.empty() ? "." : part;
}

// The file that a link to nothing names, which opening it would create: its
// symbolic links followed as the kernel follows them. 0, or ELOOP.
int follow_links(std::string& path) {
  for (int hop = 0; hop < most_links; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return 0;  // gone meanwhile: open reports what is there now
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : directory_part(path) + target;
  }
  return ELOOP;
}

// Six characters for XXXXXX, different on each call and in each process.
std::string unique_suffix() {
  static std::atomic<unsigned> counter{0};
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(::getpid()) << 20) ^
                           (++counter * 0x9e3779b97f4a7c15ULL);
  constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i, mix /= 62) suffix += letters[mix % 62];
  return suffix;
}

std::string temporary_name(const std::string& path) {
  std::string name = path.substr(directory_part(path).size());
  if (name.size() > longest_name_part) name.resize(longest_name_part);
  return directory_part(path) + "." + name + "." + unique_suffix();
}

// What a replaced file hands on to its successor: the permission bits only,
// since a set-uid or set-gid bit on a file rewritten by someone else (root)
// would hand that someone's rights on; and the owner and group where the
// user may give them (root may; others may keep a group they belong to).
void hand_on_identity(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

FileOutputStatus fill(int fd, const struct stat* old, std::string_view text) {
  if (old != nullptr) {
    hand_on_identity(fd, *old);
    if (::fchmod(fd, old->st_mode & 0777) != 0) return {FileStep::set_permissions, errno};
  }
  if (const int error = write_fully(fd, text); error != 0) return {FileStep::write, error};
  // Before the name: a crash after the rename must find the text there.
  if (::fsync(fd) != 0) return {FileStep::sync, errno};
  return {};
}

// The signals that would end the process while a named temporary exists.
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

char cleanup_name[PATH_MAX];
volatile sig_atomic_t cleanup_armed = 0;

// Installed with SA_RESETHAND: the signal, blocked while this runs, takes its
// default action as soon as the handler returns.
void remove_temporary_and_end(int signal) {
  if (cleanup_armed) ::unlink(cleanup_name);
  ::raise(signal);
}

// The ending signals held back for the short time that a finished unnamed
// temporary has a name of its own, between the link and the rename.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : cleanup_signals) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_{};
};

// The handlers for as long as it lives, for the signals left at their
// default action (an ignored one cannot end the process; a caught one is
// the caller's). A name is armed only once it is ours.
class TemporaryCleanup {
 public:
  TemporaryCleanup() {
    for (std::size_t i = 0; i < std::size(cleanup_signals); ++i) {
      struct sigaction ours {};
      ours.sa_handler = remove_temporary_and_end;
      sigemptyset(&ours.sa_mask);
      ours.sa_flags = SA_RESETHAND;
      ::sigaction(cleanup_signals[i], &ours, &found_[i]);
      installed_[i] = found_[i].sa_handler == SIG_DFL && (found_[i].sa_flags & SA_SIGINFO) == 0;
      if (!installed_[i]) ::sigaction(cleanup_signals[i], &found_[i], nullptr);
    }
  }
  ~TemporaryCleanup() {
    cleanup_armed = 0;
    for (std::size_t i = 0; i < std::size(cleanup_signals); ++i) {
      if (installed_[i]) ::sigaction(cleanup_signals[i], &found_[i], nullptr);
    }
  }
  TemporaryCleanup(const TemporaryCleanup&) = delete;
  TemporaryCleanup& operator=(const TemporaryCleanup&) = delete;

  // With the signals held, so that none finds the name half copied.
  void arm(const std::string& name) {
    if (name.size() >= sizeof cleanup_name) return;  // a path this long has no room: unguarded
    name.copy(cleanup_name, name.size());
    cleanup_name[name.size()] = '\0';
    cleanup_armed = 1;
  }
  void disarm() { cleanup_armed = 0; }

 private:
  struct sigaction found_[std::size(cleanup_signals)] {};
  bool installed_[std::size(cleanup_signals)] {};
};

void sync_directory_of(const std::string& path) {
  const int fd = ::open(directory_to_open(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// An unnamed file gets a name: directly, where the caller may link a
// descriptor (CAP_DAC_READ_SEARCH), else through /proc. 0 or the errno.
int link_unnamed(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  const std::string by_proc = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, by_proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
}

enum class Unnamed { done, not_here };

// The finished unnamed file takes the target's name: directly where there was
// no target, else through a temporary name renamed over it at once, with the
// ending signals held meanwhile. not_here when it cannot be linked at all (no
// /proc, for instance).
Unnamed publish_unnamed(int fd, const std::string& path, bool replacing, FileOutputStatus& status) {
  const HeldSignals held;
  int error = replacing ? EEXIST : link_unnamed(fd, path);
  if (error == 0) return Unnamed::done;
  std::string name;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    name = temporary_name(path);
    error = link_unnamed(fd, name);
  }
  if (error != 0) return Unnamed::not_here;
  if (::rename(name.c_str(), path.c_str()) != 0) {
    status = {FileStep::rename, errno};
    ::unlink(name.c_str());
  }
  return Unnamed::done;
}

// The text in an unnamed temporary, which gets its name once it is on the
// disk. not_here: the file system or the missing /proc allows no unnamed file.
Unnamed replace_through_unnamed_temporary(const std::string& path, const struct stat* old, std::string_view text,
                                          FileOutputStatus& status) {
#ifdef O_TMPFILE
  const mode_t mode = old != nullptr ? 0600 : 0666;
  const int fd = ::open(directory_to_open(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return Unnamed::not_here;
    status = {FileStep::create_temporary, errno};
    return Unnamed::done;
  }
  status = fill(fd, old, text);
  const Unnamed outcome = status.ok() ? publish_unnamed(fd, path, old != nullptr, status) : Unnamed::done;
  ::close(fd);
  return outcome;
#else
  (void)path, (void)old, (void)text, (void)status;
  return Unnamed::not_here;
#endif
}

FileOutputStatus write_in_place(const std::string& path, std::string_view text) {
  // No O_TRUNC: a device or FIFO has nothing to cut, and a regular file put
  // there since the look is not cut either but replaced as one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {FileStep::open_target, errno};
  FileOutputStatus status;
  if (const int error = write_fully(fd, text); error != 0) status = {FileStep::write, error};
  if (::close(fd) != 0 && status.ok()) status = {FileStep::close, errno};
  return status;
}

}  // namespace

std::size_t file_name_start(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

namespace posix {

FileOutputStatus replace_through_named_temporary(const std::string& path, std::string_view text) {
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  TemporaryCleanup cleanup;
  std::string name;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = temporary_name(path);
    // Held from the creation to the arming, so that no signal finds the new
    // name unguarded, nor removes a name that is someone else's.
    const HeldSignals held;
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return {FileStep::create_temporary, errno};
    if (fd >= 0) cleanup.arm(name);
  }
  if (fd < 0) return {FileStep::create_temporary, EEXIST};
  FileOutputStatus status = fill(fd, replacing ? &old : nullptr, text);
  // A close error can be the first report of a failed write (NFS, quotas).
  if (::close(fd) != 0 && status.ok()) status = {FileStep::close, errno};
  const HeldSignals held;
  if (status.ok() && ::rename(name.c_str(), path.c_str()) != 0) status = {FileStep::rename, errno};
  if (!status.ok()) ::unlink(name.c_str());
  cleanup.disarm();
  return status;
}

}  // namespace posix

FileOutputStatus write_file_atomically(const std::string& given_path, std::string_view text) {
  // The kernel follows the links, the magic ones of /proc (/dev/stdout) too.
  struct stat old {};
  const bool exists = ::stat(given_path.c_str(), &old) == 0;
  if (!exists && errno == ELOOP) return {FileStep::follow_link, ELOOP};
  if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) return write_in_place(given_path, text);
  std::string path = given_path;
  if (exists) {
    // The kernel's own answer, as `>` gets it: permissions, ACLs, a
    // read-only file system, a directory. Opening without O_TRUNC changes
    // nothing.
    const int probe = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return {FileStep::open_target, errno};
    ::close(probe);
    char real[PATH_MAX];
    if (::realpath(given_path.c_str(), real) != nullptr) path = real;
  } else if (const int error = follow_links(path); error != 0) {
    return {FileStep::follow_link, error};
  }
  FileOutputStatus status;
  if (replace_through_unnamed_temporary(path, exists ? &old : nullptr, text, status) == Unnamed::not_here) {
    status = posix::replace_through_named_temporary(path, text);
  }
  if (status.ok()) sync_directory_of(path);
  return status;
}

}  // namespace kelvo::platform
