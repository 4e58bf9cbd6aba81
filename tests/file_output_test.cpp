// The one file writer: a regular file is replaced whole, its text synced
// before it takes the name, and keeps its permissions, links are followed,
// special files are written in place; every failure leaves the old file and
// no temporary behind, and so does a death during the write. Failures come
// from the file system's shape (a missing directory, a file used as a
// directory, a directory as the target), from a file size limit and, where
// the tests run as root, from a user without the rights.
#include "platform/file_output.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/file_output_routes.h"

// The calls that put a file's text on the disk and give it its name, seen
// on their way to the system: this executable's own fsync, linkat and
// rename come before the C library's for the file writer's calls.
namespace {
struct FileEvent {
  bool sync = false;  // a sync of a regular file, else a name given
  ino_t inode = 0;
  off_t size = 0;
};
bool watching = false;
std::vector<FileEvent> file_events;
}  // namespace

extern "C" int fsync(int fd) {
  struct stat st {};
  if (watching && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) file_events.push_back({true, st.st_ino, st.st_size});
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) noexcept {
  if (watching) file_events.push_back({});
  return static_cast<int>(::syscall(SYS_linkat, from_dir, from, to_dir, to, flags));
}

extern "C" int rename(const char* from, const char* to) noexcept {
  if (watching) file_events.push_back({});
  return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace kelvo::platform {
namespace {

namespace fs = std::filesystem;

class FileOutput : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kelvo_file_output_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  static void put(const std::string& file, const std::string& text) { std::ofstream(file) << text; }
  static std::string read(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }

  fs::path dir;
};

TEST_F(FileOutput, ReplacesTheWholeTextAndKeepsThePermissions) {
  const std::string target = path("chart.svg");
  put(target, "an old chart that is longer than the new one\n");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);

  for (const std::string& text : {std::string("<svg/>\n"), std::string(100000, 'x')}) {
    const FileOutputStatus status = write_file_atomically(target, text);
    EXPECT_TRUE(status.ok()) << file_output_message(target, status);
    EXPECT_EQ(read(target), text);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::set<std::string>{"chart.svg"});
  }

  // A new file gets what creating it would give, not the temporary's 0600.
  const std::string fresh = path("new.svg");
  ASSERT_TRUE(write_file_atomically(fresh, "").ok());
  EXPECT_EQ(read(fresh), "");
  const mode_t mask = umask(022);
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST_F(FileOutput, FailureLeavesTheOldFileAndNoTemporary) {
  put(path("plain"), "a regular file\n");
  fs::create_directory(path("busy"));
  put(path("busy/inside"), "keeps the directory non-empty\n");
  struct Case {
    const char* target;
    FileStep step;
    int error_number;
  };
  const Case cases[] = {
      {"missing/chart.svg", FileStep::create_temporary, ENOENT},
      {"plain/chart.svg", FileStep::create_temporary, ENOTDIR},
      {"busy", FileStep::open_target, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const FileOutputStatus status = write_file_atomically(path(c.target), "new text\n");
    EXPECT_EQ(status.failed_step, c.step);
    EXPECT_EQ(status.error_number, c.error_number);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(entries(), (std::set<std::string>{"busy", "plain"}));
    EXPECT_EQ(read(path("plain")), "a regular file\n");
    EXPECT_EQ(read(path("busy/inside")), "keeps the directory non-empty\n");
  }
  EXPECT_EQ(file_output_message("plain/chart.svg", {FileStep::create_temporary, ENOTDIR}),
            "plain/chart.svg: cannot create a temporary file beside it: Not a directory");
}

// A write that fails half-way (here: the file size limit, with SIGXFSZ
// ignored as the program ignores it) must not leave a half chart, nor the
// temporary, by either route. The limit is set in a child, which reports
// through its status.
TEST_F(FileOutput, FailedWriteLeavesTheOldFile) {
  using Route = FileOutputStatus (*)(const std::string&, std::string_view);
  const Route routes[] = {write_file_atomically, posix::replace_through_named_temporary};
  for (const Route route : routes) {
    SCOPED_TRACE(route == routes[0] ? "unnamed temporary" : "named temporary");
    const std::string target = path("chart.svg");
    put(target, "old\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{4096, 4096};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
      const FileOutputStatus status = route(target, std::string(100000, 'x'));
      _exit(status.failed_step == FileStep::write && status.error_number == EFBIG ? 0 : 11);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    EXPECT_EQ(read(target), "old\n");
    EXPECT_EQ(entries(), std::set<std::string>{"chart.svg"});
  }
}

// A target that is not a regular file is written in place and stays what it
// was: a device, a FIFO with a reader waiting, a link to either; a socket
// cannot be opened, as with `>`.
TEST_F(FileOutput, SpecialFilesAreWrittenInPlace) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("fifo", path("to-fifo").c_str()), 0);
  for (const char* name : {"fifo", "to-fifo"}) {
    SCOPED_TRACE(name);
    std::string received;
    std::thread reader([&] { received = read(fifo); });
    const FileOutputStatus status = write_file_atomically(path(name), "<svg/>\n");
    reader.join();
    EXPECT_TRUE(status.ok()) << file_output_message(name, status);
    EXPECT_EQ(received, "<svg/>\n");
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }

  // A link to a descriptor's magic link in /proc (as /dev/stdout is): the
  // kernel's target, a pipe here, not the name the link shows.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(ends[1])).c_str(), path("to-pipe").c_str()), 0);
  const FileOutputStatus to_pipe = write_file_atomically(path("to-pipe"), "<svg/>\n");
  close(ends[1]);
  char got[16] = {};
  EXPECT_EQ(::read(ends[0], got, sizeof got), 7);
  close(ends[0]);
  EXPECT_TRUE(to_pipe.ok()) << file_output_message("to-pipe", to_pipe);
  EXPECT_STREQ(got, "<svg/>\n");
  EXPECT_TRUE(fs::is_symlink(path("to-pipe")));
  fs::remove(path("to-pipe"));

  // A null device of our own, where the tests may make one (root, and a
  // file system that allows devices).
  const std::string null_device = path("null");
  if (mknod(null_device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    const FileOutputStatus status = write_file_atomically(null_device, "<svg/>\n");
    if (status.error_number != EACCES) {  // a nodev mount refuses the open
      EXPECT_TRUE(status.ok()) << file_output_message(null_device, status);
      struct stat st {};
      ASSERT_EQ(lstat(null_device.c_str(), &st), 0);
      EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    fs::remove(null_device);
  }

  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = path("socket");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const FileOutputStatus status = write_file_atomically(socket_path, "<svg/>\n");
  close(listener);
  EXPECT_EQ(status.failed_step, FileStep::open_target);
  EXPECT_EQ(status.error_number, ENXIO);
  EXPECT_EQ(entries(), (std::set<std::string>{"fifo", "to-fifo", "socket"}));
}

// A symbolic link is followed to the file it names, which is replaced beside
// itself (in another directory here); the links stay links. A link to
// nothing makes the file it names; a loop is an error. A hard link keeps the
// old text, since the name written gets a new file.
TEST_F(FileOutput, LinksAreFollowed) {
  fs::create_directory(path("real"));
  put(path("real/chart.svg"), "old\n");
  ASSERT_EQ(symlink("real/chart.svg", path("relative").c_str()), 0);
  ASSERT_EQ(symlink(path("relative").c_str(), path("absolute").c_str()), 0);
  ASSERT_EQ(symlink("real/new.svg", path("dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", path("loop").c_str()), 0);
  ASSERT_EQ(link(path("real/chart.svg").c_str(), path("hard").c_str()), 0);

  for (const char* name : {"relative", "absolute"}) {
    SCOPED_TRACE(name);
    const std::string text = std::string("new through ") + name + "\n";
    ASSERT_TRUE(write_file_atomically(path(name), text).ok());
    EXPECT_EQ(read(path("real/chart.svg")), text);
    EXPECT_TRUE(fs::is_symlink(path(name)));
  }
  EXPECT_EQ(read(path("hard")), "old\n");
  ASSERT_TRUE(write_file_atomically(path("dangling"), "made\n").ok());
  EXPECT_EQ(read(path("real/new.svg")), "made\n");
  EXPECT_TRUE(fs::is_symlink(path("dangling")));
  const FileOutputStatus loop = write_file_atomically(path("loop"), "x");
  EXPECT_EQ(loop.failed_step, FileStep::follow_link);
  EXPECT_EQ(loop.error_number, ELOOP);
  std::set<std::string> real;
  for (const auto& e : fs::directory_iterator(path("real"))) real.insert(e.path().filename().string());
  EXPECT_EQ(real, (std::set<std::string>{"chart.svg", "new.svg"}));
}

// Root rewrites another user's set-uid file: the owner stays, the set-uid and
// set-gid bits go. That user may not rewrite root's read-only file: refused
// with the cause, the file as it was.
TEST_F(FileOutput, OwnerKeptSetIdDroppedAndOthersFilesRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
  constexpr uid_t user = 65534;
  constexpr gid_t group = 65534;
  const std::string theirs = path("theirs");
  put(theirs, "old\n");
  ASSERT_EQ(chown(theirs.c_str(), user, group), 0);
  ASSERT_EQ(chmod(theirs.c_str(), 06755), 0);
  ASSERT_TRUE(write_file_atomically(theirs, "new\n").ok());
  struct stat st {};
  ASSERT_EQ(stat(theirs.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, user);
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  const std::string roots = path("roots");
  put(roots, "root's\n");
  ASSERT_EQ(chmod(roots.c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);  // the directory would allow a rename
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(group) != 0 || setuid(user) != 0) _exit(10);
    const FileOutputStatus status = write_file_atomically(roots, "theirs\n");
    _exit(status.failed_step == FileStep::open_target && status.error_number == EACCES ? 0 : 11);
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(child, &wstatus, 0), child);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << wstatus;
  EXPECT_EQ(read(roots), "root's\n");
  EXPECT_EQ(entries(), (std::set<std::string>{"roots", "theirs"}));
}

// Death during the write (here by the file size limit's SIGXFSZ, at its
// default action) leaves the old file and no temporary, by either route.
TEST_F(FileOutput, DeathDuringTheWriteLeavesNoTemporary) {
  using Route = FileOutputStatus (*)(const std::string&, std::string_view);
  const Route routes[] = {write_file_atomically, posix::replace_through_named_temporary};
  for (const Route route : routes) {
    SCOPED_TRACE(route == routes[0] ? "unnamed temporary" : "named temporary");
    for (const bool replacing : {true, false}) {
      const std::string target = path("chart.svg");
      if (replacing) put(target, "old\n");
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4096, 4096};
        const rlimit no_core{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || setrlimit(RLIMIT_CORE, &no_core) != 0) _exit(10);
        route(target, std::string(100000, 'x'));
        _exit(11);
      }
      int wstatus = 0;
      ASSERT_EQ(waitpid(child, &wstatus, 0), child);
      EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGXFSZ) << wstatus;
      if (replacing) {
        EXPECT_EQ(read(target), "old\n");
        EXPECT_EQ(entries(), std::set<std::string>{"chart.svg"});
        fs::remove(target);
      } else {
        EXPECT_EQ(entries(), std::set<std::string>{});
      }
    }
  }
}

// The text is on the disk before the file has the target's name: a crash
// after the name finds the whole chart there, by either route, for a new
// target and for one replaced.
TEST_F(FileOutput, TheTextIsSyncedBeforeTheName) {
  const std::string text(70000, 'x');
  for (const bool named : {false, true}) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(named ? "named" : "unnamed") + (replacing ? ", replacing" : ", new"));
      const std::string target = path("chart.svg");
      fs::remove(target);
      if (replacing) put(target, "old\n");
      file_events.clear();
      watching = true;
      const FileOutputStatus status =
          named ? posix::replace_through_named_temporary(target, text) : write_file_atomically(target, text);
      watching = false;
      ASSERT_TRUE(status.ok()) << file_output_message(target, status);
      struct stat st {};
      ASSERT_EQ(stat(target.c_str(), &st), 0);
      std::size_t first_name = 0;
      while (first_name < file_events.size() && file_events[first_name].sync) ++first_name;
      ASSERT_LT(first_name, file_events.size()) << "no name given";
      bool synced = false;
      for (std::size_t i = 0; i < first_name; ++i)
        synced = synced || (file_events[i].inode == st.st_ino && file_events[i].size == st.st_size);
      EXPECT_TRUE(synced) << "the file's text was not synced before its name";
      EXPECT_EQ(read(target), text);
    }
  }
}

// The named route by itself replaces as the other does.
TEST_F(FileOutput, NamedTemporaryReplacesAndKeepsThePermissions) {
  const std::string target = path("chart.svg");
  put(target, "old\n");
  ASSERT_EQ(chmod(target.c_str(), 0604), 0);
  ASSERT_TRUE(posix::replace_through_named_temporary(target, "new\n").ok());
  EXPECT_EQ(read(target), "new\n");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  const std::string fresh = path("fresh.svg");
  ASSERT_TRUE(posix::replace_through_named_temporary(fresh, "").ok());
  const mode_t mask = umask(022);
  umask(mask);
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
  EXPECT_EQ(entries(), (std::set<std::string>{"chart.svg", "fresh.svg"}));
}

}  // namespace
}  // namespace kelvo::platform
